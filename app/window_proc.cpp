#include "app/window_proc.h"

#include "scene/scene.h"

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_SIZE:
            // Every kind of size change, minimising included: setProjection
            // keeps the last projection while the client area is empty.
            setProjection(LOWORD(lParam), HIWORD(lParam));
            return 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}
