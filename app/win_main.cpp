// The entry: the window, the device, and the loop that drains the message
// queue and then draws one frame, paced by the device's Present.
#include <windows.h>

#include <cwchar>

#include "app/window_proc.h"
#include "graphics/device.h"
#include "scene/scene.h"

namespace {

constexpr const wchar_t* title = L"Vorlan - \u010Cuvanje proporcija";
constexpr DWORD lostDeviceWaitMs = 50;

// A GUI program has no console: the reason it cannot run goes into a box.
// NOTE: shown before the window is destroyed, whose WM_DESTROY posts the
// quit message that would end the box's modal loop as it opens.
int refuseToStart(const wchar_t* why) {
    MessageBoxW(nullptr, why, title, MB_OK | MB_ICONERROR);
    return 1;
}

int refuseToStartWithoutDevice(HRESULT result) {
    wchar_t why[128];
    if (!direct3d)
        std::swprintf(why, 128, L"cannot create the Direct3D 9 object: Direct3DCreate9 gave none");
    else
        std::swprintf(why, 128, L"cannot create the Direct3D 9 device: %ls (0x%08X)", direct3dResultName(result),
                      static_cast<unsigned>(result));  // an HRESULT is 32 bits on every platform
    return refuseToStart(why);
}

// A lost device draws nothing until the platform lets it be reset, which
// takes the projection back to the identity: it is set again for the client
// area as it is now.
bool deviceReady(HWND window) {
    const HRESULT level = device->TestCooperativeLevel();
    if (level == D3DERR_DEVICENOTRESET && SUCCEEDED(resetDirect3D())) {
        RECT client;
        GetClientRect(window, &client);
        setProjection(client.right, client.bottom);
        return true;
    }
    return SUCCEEDED(level);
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

    // The device is made while the window is still hidden at its full size:
    // shown minimised first (a shortcut's "Run: Minimized"), its client area
    // would be empty, and so for good would be the back buffer taken from it.
    const HRESULT created = startDirect3D(window);
    if (!device) {
        const int failed = refuseToStartWithoutDevice(created);
        stopDirect3D();
        DestroyWindow(window);
        return failed;
    }
    ShowWindow(window, nCmdShow);
    // The first projection is for the window as it is shown normally; shown
    // maximised (a shortcut's "Run: Maximized"), its WM_SIZE has come and
    // gone already, and nothing sends another until the user changes it.
    if (IsZoomed(window)) {
        RECT client;
        GetClientRect(window, &client);
        setProjection(client.right, client.bottom);
    } else {
        setProjection(800, 600);
    }

    MSG msg = {};
    for (;;) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (msg.message == WM_QUIT) break;
        if (!deviceReady(window)) {
            Sleep(lostDeviceWaitMs);  // nothing to draw on: wait for the platform, never spin
            continue;
        }
        drawFrame();
    }

    releaseGeometry();
    stopDirect3D();
    return int(msg.wParam);
}
