// Window classes, windows and the default window procedure.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "win32_platform.h"
#include "win32_state.h"
#include "win32_utf8.h"

namespace win32 {

bool isLiveWindow(HWND window) {
    const auto& windows = state().windows;
    return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

namespace {

// A class background given as a number is a system colour index plus one.
// The menu colour of Windows 10's default scheme; anything else shows as the
// window colour, white.
std::uint32_t systemColor(HBRUSH background) {
    return reinterpret_cast<std::uintptr_t>(background) == COLOR_MENU + 1 ? 0xF0F0F0 : 0xFFFFFF;
}

// Stands for the arrow cursor; SDL shows the arrow by default.
HICON__* const arrowCursor = reinterpret_cast<HICON__*>(std::uintptr_t{32512});

void forgetWindow(HWND window) {
    auto& s = state();
    s.windows.erase(std::remove(s.windows.begin(), s.windows.end(), window), s.windows.end());
    std::erase_if(s.queue, [window](const MSG& msg) { return msg.hwnd == window; });
    delete window;
}

}  // namespace

LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!isLiveWindow(window)) return 0;
    return window->windowProc(window, message, wParam, lParam);
}

void reportSize(HWND window, WPARAM kind, ClientSize size) {
    if (window->sizeReported && window->reportedSize == size && window->reportedKind == kind) return;
    window->sizeReported = true;
    window->reportedKind = kind;
    window->reportedSize = size;
    const auto packed = (DWORD(size.width) & 0xFFFF) | ((DWORD(size.height) & 0xFFFF) << 16);
    sendMessage(window, WM_SIZE, kind, LPARAM(packed));
}

WPARAM sizeKind(HWND window) {
    if (window->minimized) return SIZE_MINIMIZED;
    return window->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

}  // namespace win32

using namespace win32;

// NOTE: the Win32 calls below answer a failed allocation with their failure
// value, as the platform does; no exception leaves them.
ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpwcx) try {
    if (!lpwcx || lpwcx->cbSize != sizeof(WNDCLASSEXW) || !lpwcx->lpfnWndProc ||
        !lpwcx->lpszClassName || !*lpwcx->lpszClassName)
        return 0;
    // Integer atoms as class names are not supported: every name here is a string.
    if (reinterpret_cast<std::uintptr_t>(lpwcx->lpszClassName) <= 0xFFFF) return 0;
    auto& classes = state().classes;
    const auto [where, added] = classes.try_emplace(
        lpwcx->lpszClassName, WindowClass{lpwcx->lpfnWndProc, lpwcx->hbrBackground});
    if (!added) return 0;
    return ATOM(0xC000 + classes.size());
} catch (const std::bad_alloc&) {
    return 0;
}

HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
    return !hInstance && lpCursorName == IDC_ARROW ? arrowCursor : nullptr;
}

HWND WINAPI CreateWindowExW(DWORD /*dwExStyle*/, LPCWSTR lpClassName, LPCWSTR lpWindowName,
                            DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                            HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) try {
    auto& s = state();
    if (!s.backend || hWndParent || hMenu || !lpClassName ||
        reinterpret_cast<std::uintptr_t>(lpClassName) <= 0xFFFF)
        return nullptr;
    const auto found = s.classes.find(lpClassName);
    if (found == s.classes.end()) return nullptr;

    auto record = std::make_unique<HWND__>();
    HWND window = record.get();
    window->windowProc = found->second.windowProc;
    window->background = systemColor(found->second.background);

    // The desktop's window manager draws the frame outside the client window,
    // so the whole outer size is client area.
    const ClientSize size{std::max(nWidth, 1), std::max(nHeight, 1)};
    std::string error;
    s.windows.reserve(s.windows.size() + 1);  // so that the push below cannot throw
    if (!s.backend->createWindow(window, toUtf8(lpWindowName), POINT{X, Y}, size,
                                 (dwStyle & WS_THICKFRAME) != 0, error)) {
        recordFailure("%s", error.c_str());
        return nullptr;
    }
    s.windows.push_back(record.release());

    CREATESTRUCTW create = {lpParam,   hInstance,     hMenu,        hWndParent,
                            nHeight,   nWidth,        Y,            X,
                            LONG(dwStyle), lpWindowName, lpClassName, 0};
    if (!sendMessage(window, WM_NCCREATE, 0, LPARAM(&create)) ||
        sendMessage(window, WM_CREATE, 0, LPARAM(&create)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if (dwStyle & WS_VISIBLE) ShowWindow(window, SW_SHOW);
    return window;
} catch (const std::bad_alloc&) {
    return nullptr;
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    if (!isLiveWindow(hWnd)) return FALSE;
    WindowBackend& backend = *state().backend;
    const BOOL wasVisible = hWnd->visible;

    ShowState shown;
    switch (nCmdShow) {
        case SW_HIDE: shown = ShowState::Hidden; break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE: shown = ShowState::Minimized; break;
        case SW_SHOWMAXIMIZED: shown = ShowState::Maximized; break;
        default: shown = ShowState::Normal; break;
    }
    backend.showWindow(hWnd, shown, hWnd->background);

    if (shown == ShowState::Hidden) {
        if (wasVisible) sendMessage(hWnd, WM_SHOWWINDOW, FALSE, 0);
        hWnd->visible = false;
        return wasVisible;
    }
    if (!wasVisible) sendMessage(hWnd, WM_SHOWWINDOW, TRUE, 0);
    hWnd->visible = true;
    if (shown == ShowState::Minimized) {
        if (!hWnd->minimized) {
            hWnd->minimized = true;
            reportSize(hWnd, SIZE_MINIMIZED, {});
        }
    } else {
        hWnd->minimized = false;
        hWnd->maximized = shown == ShowState::Maximized;
        reportSize(hWnd, sizeKind(hWnd), backend.clientSize(hWnd));
    }
    return wasVisible;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    if (!isLiveWindow(hWnd) || hWnd->destroying) return FALSE;
    hWnd->destroying = true;
    state().backend->destroyWindow(hWnd);
    sendMessage(hWnd, WM_DESTROY, 0, 0);
    sendMessage(hWnd, WM_NCDESTROY, 0, 0);
    forgetWindow(hWnd);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) { return isLiveWindow(hWnd); }

BOOL WINAPI IsZoomed(HWND hWnd) { return isLiveWindow(hWnd) && hWnd->maximized && !hWnd->minimized; }

BOOL WINAPI GetClientRect(HWND hWnd, RECT* lpRect) {
    if (!isLiveWindow(hWnd) || !lpRect) return FALSE;
    const ClientSize size = clientSize(hWnd);  // none while minimised, as on the platform
    *lpRect = RECT{0, 0, size.width, size.height};
    return TRUE;
}

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    switch (Msg) {
        case WM_NCCREATE: return TRUE;
        case WM_CLOSE: DestroyWindow(hWnd); return 0;
        default: return 0;
    }
}
