// What a changing frame of the scene costs in WebAssembly: the program's
// window and device on the null backend, the view alternating between two
// heights as BM_FrameChanging's does, so that every frame is carried out and
// copied to the window. Run in a browser by tests/web/measure.mjs, beside
// the native benchmark's figure.
#include <windows.h>

#include <chrono>
#include <cstdio>

#include "app/window_proc.h"
#include "graphics/device.h"
#include "null_backend.h"
#include "scene/scene.h"
#include "win32_platform.h"

int main() {
    win32::NullWindowBackend desktop;  // unpaced: the figure is the work alone
    win32::installBackend(&desktop);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = windowProc;
    wc.lpszClassName = L"FrameCost";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, L"FrameCost", L"", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                                  nullptr, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
    if (!window || FAILED(startDirect3D(window))) {
        std::fprintf(stderr, "frame-cost: no window or device on the null backend\n");
        return 1;
    }
    setProjection(800, 600);
    drawFrame();
    using Clock = std::chrono::steady_clock;
    constexpr int frames = 2000;
    bool taller = false;
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        setProjection(800, 600 + (taller = !taller));
        drawFrame();
    }
    const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / frames;
    std::printf("changing frame 800x600: %.1f us\n", micros);
    releaseGeometry();
    stopDirect3D();
    DestroyWindow(window);
    win32::installBackend(nullptr);
    return 0;
}
