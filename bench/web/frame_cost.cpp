// What a changing frame of the scene costs in WebAssembly: the program
// offscreen, the view alternating between two heights as BM_FrameChanging's
// does, so that every frame is carried out and copied to the window. Run in
// a browser by tests/web/measure.mjs, beside the native benchmark's figure.
#include <chrono>
#include <cstdio>
#include <exception>

#include "offscreen_scene.h"
#include "scene/scene.h"

int main() try {
    OffscreenScene scene;  // unpaced: the figure is the work alone
    scene.drawFrame();
    using Clock = std::chrono::steady_clock;
    constexpr int frames = 2000;
    bool taller = false;
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        setProjection(800, 600 + (taller = !taller));
        scene.drawFrame();
    }
    const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / frames;
    std::printf("changing frame 800x600: %.1f us\n", micros);
    return 0;
} catch (const std::exception& failure) {
    std::fprintf(stderr, "frame-cost: %s\n", failure.what());
    return 1;
}
