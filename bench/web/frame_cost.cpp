// What a changing frame of the scene costs in WebAssembly: the program
// offscreen, the view alternating between two heights as BM_FrameChanging's
// does, so that every frame is carried out and copied to the window. Run in
// a browser by tests/web/measure.mjs, beside the native benchmark's figure.
// Then what the page adds to such a frame before its canvas takes it: the
// picture's conversion to the canvas's bytes; and what the program's start
// and first frame cost before the browser has optimised anything.
// NOTE: the browser runs a module first as it compiled it at once, unoptimised,
// and optimises its busy functions while it runs. The native figure is the
// steady state (the benchmark runs before it measures), so this one is read
// after the first frames, which are said apart: what a resize costs on a page
// that has drawn no changing frame yet.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

#include "offscreen_scene.h"
#include "scene/scene.h"
#include "web_canvas_bytes.h"

namespace {

// Microseconds a changing frame took, on average over `frames`.
double changingFrames(OffscreenScene& scene, int frames) {
    using Clock = std::chrono::steady_clock;
    bool taller = false;
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        setProjection(800, 600 + (taller = !taller));
        scene.drawFrame();
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / frames;
}

// Where the conversion leaves its bytes, as the page's canvas would read them.
std::vector<std::uint32_t> picture(800 * 600, 0x00FFFF00u);

// NOTE: a call of its own, as each present is in the page: a browser
// optimises a function for its next call, never one already running, and
// the loop below runs once.
[[gnu::noinline]] void convertPicture() { win32::toCanvasBytes(picture.data(), picture.size()); }

// Microseconds an 800 x 600 picture's conversion took, on average over `times`.
double canvasBytes(int times) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (int i = 0; i < times; ++i) convertPicture();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / times;
}

}  // namespace

int main() try {
    // The program's start and first frame, as the page's first picture has
    // them: every call run for the first time, unoptimised, on fresh memory.
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    OffscreenScene scene;  // unpaced: the figure is the work alone
    scene.drawFrame();
    const double firstFrame = std::chrono::duration<double, std::micro>(Clock::now() - started).count();
    const double first = changingFrames(scene, 500);
    const double steady = changingFrames(scene, 2000);
    canvasBytes(500);  // read steady, as the frame is
    const double converted = canvasBytes(2000);
    std::printf("changing frame 800x600: %.1f us, the first 500: %.1f us; its canvas bytes: %.1f us; "
                "the start and first frame: %.1f us\n",
                steady, first, converted, firstFrame);
    return 0;
} catch (const std::exception& failure) {
    std::fprintf(stderr, "frame-cost: %s\n", failure.what());
    return 1;
}
