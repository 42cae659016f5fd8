// The entry: the window, the device, and the loop that drains the message
// queue and then draws one frame, paced by the device's Present.
#include <windows.h>

#include "app/window_proc.h"
#include "graphics/device.h"
#include "scene/scene.h"

namespace {

constexpr const wchar_t* title = L"Vorlan - \u010Cuvanje proporcija";

// A GUI program has no console: the reason it cannot run goes into a box.
int refuseToStart(const wchar_t* why) {
    MessageBoxW(nullptr, why, title, MB_OK | MB_ICONERROR);
    return 1;
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, LPSTR /*lpCmdLine*/,
                   int nCmdShow) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(WNDCLASSEXW);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_MENU + 1);  // a system colour index + 1
    wc.lpszClassName = L"WindowClass1";
    RegisterClassExW(&wc);

    HWND window = CreateWindowExW(0, L"WindowClass1", title, WS_OVERLAPPEDWINDOW, 100, 100, 800,
                                  600, nullptr, nullptr, hInstance, nullptr);
    // Without a window or a device there is nothing to show: say so and leave
    // with a failure code rather than call on what is not there.
    if (!window) return refuseToStart(L"cannot create the window");
    ShowWindow(window, nCmdShow);

    startDirect3D(window);
    if (!device) {
        stopDirect3D();
        DestroyWindow(window);
        return refuseToStart(L"cannot create the Direct3D 9 device");
    }
    setProjection(800, 600);

    MSG msg = {};
    for (;;) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (msg.message == WM_QUIT) break;
        drawFrame();
    }

    releaseGeometry();
    stopDirect3D();
    return int(msg.wParam);
}
