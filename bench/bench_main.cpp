// The benchmarks' entry: every benchmark but the soak, which runs only where
// the filter names it.
#include <benchmark/benchmark.h>

#include <string_view>

void registerSoak();

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with("--benchmark_filter=") && argument.find("Soak") != std::string_view::npos)
            registerSoak();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
