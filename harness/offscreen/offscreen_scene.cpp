/*
 * Runs the program's window procedure, Direct3D start-up and drawing against a window backend held
 * in memory. The constructor installs that backend before its first window call, and throws if the
 * window or the device is not made. Resizing changes the backend's window and then drains the
 * message queue, so the program has reacted on return. What a frame presents is read back from the
 * backend's record of the window.
 */
#include "offscreen_scene.h"

#include <stdexcept>

#include "app/window_proc.h"
#include "graphics/device.h"
#include "scene/scene.h"
#include "win32_platform.h"

namespace {

constexpr const wchar_t* className = L"OffscreenScene";

}  // namespace

OffscreenScene::OffscreenScene(int width, int height) {
    win32::installBackend(&m_desktop);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = windowProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_MENU + 1);
    wc.lpszClassName = className;
    RegisterClassExW(&wc);  // a second scene finds the class already there
    m_window = CreateWindowExW(0, className, L"offscreen", WS_OVERLAPPEDWINDOW, 100, 100, width, height,
                               nullptr, nullptr, nullptr, nullptr);
    if (!m_window) throw std::runtime_error("the null backend made no window");
    ShowWindow(m_window, SW_SHOWDEFAULT);
    startDirect3D(m_window);
    if (!device) throw std::runtime_error("no Direct3D 9 device on the null backend");
    setProjection(800, 600);
}

OffscreenScene::~OffscreenScene() {
    releaseGeometry();
    stopDirect3D();
    DestroyWindow(m_window);
    // Take the quit request that the window's destruction posted.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    // Last, so that the window is destroyed while the backend that made it is still installed.
    win32::installBackend(nullptr);
}

void OffscreenScene::resizeClient(int width, int height) {
    m_desktop.resize(m_window, {width, height});
    drainMessages();
}

void OffscreenScene::drainMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The leading :: picks the free function; without it the method would call itself without end.
void OffscreenScene::drawFrame() { ::drawFrame(); }

Image OffscreenScene::presented() const {
    const auto* record = m_desktop.window(m_window);
    return Image{record->size.width, record->size.height, record->pixels};
}
