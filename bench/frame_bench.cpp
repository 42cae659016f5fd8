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

#include "d3d9_frame_fingerprint.h"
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

// A still picture, as the program draws it: every frame the same, so after
// the first one Present copies nothing to the window.
void BM_Frame(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    OffscreenScene scene(width, height);  // the back buffer takes the client size
    setProjection(width, height);
    scene.drawFrame();  // the first frame makes the buffers that later ones reuse
    const long before = allocations;
    const int presentsBefore = scene.desktop().window(scene.window())->presents;
    for (auto _ : state) scene.drawFrame();
    state.counters["allocations/frame"] =
        benchmark::Counter(double(allocations - before), benchmark::Counter::kAvgIterations);
    state.counters["presents/frame"] = benchmark::Counter(
        double(scene.desktop().window(scene.window())->presents - presentsBefore), benchmark::Counter::kAvgIterations);
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}
BENCHMARK(BM_Frame)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// The same, but every frame differs from the one before (the view alternates
// between two heights), so every Present copies it to the window: what a
// frame costs when it has to be shown, telling apart frames included.
void BM_FrameChanging(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    OffscreenScene scene(width, height);
    scene.drawFrame();
    const int presentsBefore = scene.desktop().window(scene.window())->presents;
    bool taller = false;
    for (auto _ : state) {
        setProjection(width, height + (taller = !taller));
        scene.drawFrame();
    }
    state.counters["presents/frame"] = benchmark::Counter(
        double(scene.desktop().window(scene.window())->presents - presentsBefore), benchmark::Counter::kAvgIterations);
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}
BENCHMARK(BM_FrameChanging)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// Telling a frame of the scene from the last one: the two clears and the
// scene's four draws (4 + 3 x 51 vertices) fingerprinted, then compared.
void BM_FrameFingerprint(benchmark::State& state) {
    d3d9::FrameFingerprint fingerprint(true);
    const std::vector<d3d9::ClipVertex> axes(4, {0.5f, 0.25f, 0.0f, 1.0f, 0}), outline(51, {0.1f, 0.2f, 0.0f, 1.0f, 0});
    const d3d9::DepthState depth{true, true, D3DCMP_LESSEQUAL};
    for (auto _ : state) {
        fingerprint.clear(D3DCLEAR_TARGET, nullptr, 0, 0xFFFF00, 0xFFFF);
        fingerprint.clear(D3DCLEAR_ZBUFFER, nullptr, 0, 0, 0xFFFF);
        fingerprint.draw(D3DPT_LINELIST, axes.data(), axes.size(), depth, true);
        for (int i = 0; i < 3; ++i) fingerprint.draw(D3DPT_LINESTRIP, outline.data(), outline.size(), depth, true);
        benchmark::DoNotOptimize(fingerprint.ownFrame());
        fingerprint.nextFrame();
    }
}
BENCHMARK(BM_FrameFingerprint)->Unit(benchmark::kMicrosecond);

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

// A drag of the window's edge: every frame a new client size, so the
// stretch's tables are worked out again before each stretch.
void BM_StretchWhileResizing(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    std::vector<std::uint32_t> source(800 * 600, 0x00FFFF00u);
    std::vector<std::uint32_t> target(std::size_t(width + 1) * std::size_t(height + 1));
    d3d9::Stretcher stretcher;
    int step = 0;
    for (auto _ : state) {
        const int grown = ++step & 1;
        stretcher.stretch(source.data(), 800, 600, {target.data(), width + grown, height + grown, width + grown});
        benchmark::DoNotOptimize(target.data());
    }
    state.SetLabel("800x600 onto about " + std::to_string(width) + "x" + std::to_string(height));
}
BENCHMARK(BM_StretchWhileResizing)->Args({400, 300})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

}  // namespace
