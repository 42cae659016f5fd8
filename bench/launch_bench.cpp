// From launch to the first picture: what a person waits for after starting
// the program, on the X desktop at DISPLAY. Each repetition launches the real
// program, waits for its window's first yellow pixel and closes it again;
// the median over the launches is the figure to read. VORLAN_PROGRAM in the
// environment names another build of the program to compare with.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "launched_program.h"
#include "x_desktop.h"

namespace {

constexpr std::uint32_t yellow = 0xFFFF00;

void BM_LaunchToFirstPicture(benchmark::State& state) {
    e2e::XDesktop desktop;
    if (!desktop.open()) {
        state.SkipWithError("no X display to launch the program on (DISPLAY)");
        return;
    }
    const char* chosen = std::getenv("VORLAN_PROGRAM");
    const std::string path = chosen && *chosen ? chosen : VORLAN_PROGRAM;
    for (auto _ : state) {
        e2e::LaunchedProgram program({.command = {path}});
        XWindow window = 0;
        // Polled finely: the wait between looks is part of what is measured.
        const bool shown = e2e::waitFor([&] {
            if (!window) window = desktop.find(e2e::title);
            return window && desktop.pixelAt(window, 5, 5) == yellow;
        }, std::chrono::seconds(10), std::chrono::milliseconds(1));
        state.SetIterationTime(std::chrono::duration<double>(e2e::Clock::now() - program.launchedAt()).count());
        program.kill(SIGTERM);
        const auto exitCode = program.exitCode(std::chrono::seconds(5));
        if (!shown || exitCode != 0) {
            state.SkipWithError(("no picture, or no clean exit; the program said: " + program.errors()).c_str());
            return;
        }
        // The window manager and the server tidy up after a window for a while:
        // the next launch should not find them busy with that.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}
BENCHMARK(BM_LaunchToFirstPicture)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
