// A million frames of the scene offscreen, as a long session would draw them:
// the heap and the resident memory before and after, and the most vertex
// buffers alive at once (the scene has two slots, so never more than two).
// Minutes long, so it runs only when named:
//   build/bench/vorlan_bench --benchmark_filter=Soak
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "d3d9_vertex_buffer.h"
#include "offscreen_scene.h"

namespace {

double residentKiB() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

double heapInUseKiB() { return double(mallinfo2().uordblks) / 1024.0; }

void BM_Soak(benchmark::State& state) {
    OffscreenScene scene;
    scene.drawFrame();  // the buffers every later frame reuses
    const double heapBefore = heapInUseKiB(), residentBefore = residentKiB();
    long mostBuffers = 0;
    for (auto _ : state) {
        scene.drawFrame();
        mostBuffers = std::max(mostBuffers, d3d9::VertexBuffer::liveCount());
    }
    state.counters["heap_before_KiB"] = heapBefore;
    state.counters["heap_after_KiB"] = heapInUseKiB();
    state.counters["resident_before_KiB"] = residentBefore;
    state.counters["resident_after_KiB"] = residentKiB();
    state.counters["most_vertex_buffers_alive"] = double(mostBuffers);
}
}  // namespace

void registerSoak() {
    benchmark::RegisterBenchmark("BM_Soak", BM_Soak)->Iterations(1'000'000)->Unit(benchmark::kMicrosecond);
}
