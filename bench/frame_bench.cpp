// One frame of the scene beside the memory floor of its size: clearing the
// colour and depth buffers once and copying the colour buffer once, which no
// frame can beat. Also the stretch that Present does once the window's shape
// differs from the back buffer's, and the heap allocations of a frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "d3d9_stretch.h"
#include "offscreen_scene.h"
#include "scene/scene.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Every allocation goes through these two; the array forms call them.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size) {
    if (void* memory = operator new(size, std::nothrow)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

void BM_Frame(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    OffscreenScene scene(width, height);  // the back buffer takes the client size
    setProjection(width, height);
    scene.drawFrame();  // the first frame makes the buffers that later ones reuse
    const long before = allocations;
    for (auto _ : state) scene.drawFrame();
    state.counters["allocations/frame"] =
        benchmark::Counter(double(allocations - before), benchmark::Counter::kAvgIterations);
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}
BENCHMARK(BM_Frame)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

void BM_MemoryFloor(benchmark::State& state) {
    const std::size_t pixels = std::size_t(state.range(0) * state.range(1));
    std::vector<std::uint32_t> color(pixels), window(pixels);
    std::vector<std::uint16_t> depth(pixels);
    for (auto _ : state) {
        std::fill(color.begin(), color.end(), 0x00FFFF00u);
        std::fill(depth.begin(), depth.end(), std::uint16_t{0xFFFF});
        std::memcpy(window.data(), color.data(), pixels * 4);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)));
}
BENCHMARK(BM_MemoryFloor)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// Present's stretch of the 800 x 600 back buffer over a client area of another shape.
void BM_Stretch(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    std::vector<std::uint32_t> source(800 * 600, 0x00FFFF00u);
    std::vector<std::uint32_t> target(std::size_t(width) * std::size_t(height));
    d3d9::Stretcher stretcher;
    for (auto _ : state) {
        stretcher.stretch(source.data(), 800, 600, {target.data(), width, height, width});
        benchmark::DoNotOptimize(target.data());
    }
    state.SetLabel("800x600 onto " + std::to_string(width) + "x" + std::to_string(height));
}
BENCHMARK(BM_Stretch)->Args({400, 600})->Args({1000, 400})->Args({1920, 1080})->Args({200, 150})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
