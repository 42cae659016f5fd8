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

namespace {

// A class background given as a number is a system colour index plus one.
// The menu colour of Windows 10's default scheme; anything else shows as the
// window colour, white.
std::uint32_t systemColor(HBRUSH background) {
    return reinterpret_cast<std::uintptr_t>(background) == COLOR_MENU + 1 ? 0xF0F0F0 : 0xFFFFFF;
}

// Stands for the arrow cursor; SDL shows the arrow by default.
HICON__* const arrowCursor = reinterpret_cast<HICON__*>(std::uintptr_t{32512});

void dropQueuedMessages(HWND window) {
    std::erase_if(state().queue, [window](const MSG& msg) { return msg.hwnd == window; });
    std::erase_if(state().events, [window](const WindowEvent& event) { return event.window == window; });
}

}  // namespace

LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WindowRecord* record = lookup(window);
    if (!record) return 0;
    return record->windowProc(window, message, wParam, lParam);
}

void reportSize(HWND window, WPARAM kind, ClientSize size) {
    WindowRecord* record = lookup(window);
    if (!record || (record->sizeReported && record->reportedSize == size && record->reportedKind == kind)) return;
    record->sizeReported = true;
    record->reportedKind = kind;
    record->reportedSize = size;
    const auto packed = (DWORD(size.width) & 0xFFFF) | ((DWORD(size.height) & 0xFFFF) << 16);
    sendMessage(window, WM_SIZE, kind, LPARAM(packed));
}

void losePixels(WindowRecord& window) { window.shownPicture = 0; }

WPARAM sizeKind(const WindowRecord& window) {
    if (window.minimized) return SIZE_MINIMIZED;
    return window.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

}  // namespace win32

using namespace win32;

// NOTE: the Win32 calls below answer a failed allocation with their failure
// value, as the platform does; no exception leaves them. Every one that
// sends a message looks its window up again after it: the window procedure
// may have destroyed it.
ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpwcx) try {
    if (!onLayerThread()) return 0;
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
    if (!onLayerThread()) return nullptr;
    forgetFailure();  // what is recorded from here on is this call's
    if (!s.backend || hWndParent || hMenu || !lpClassName ||
        reinterpret_cast<std::uintptr_t>(lpClassName) <= 0xFFFF)
        return nullptr;
    const auto found = s.classes.find(lpClassName);
    if (found == s.classes.end()) return nullptr;

    auto record = std::make_unique<WindowRecord>();
    record->windowProc = found->second.windowProc;
    record->background = systemColor(found->second.background);
    HWND window = adoptWindow(std::move(record));
    if (!window) return nullptr;

    // The desktop's window manager draws the frame outside the client window,
    // so the whole outer size is client area.
    const ClientSize size{std::max(nWidth, 1), std::max(nHeight, 1)};
    if (const std::optional<Failure> failure =
            s.backend->createWindow(window, toUtf8(lpWindowName), POINT{X, Y}, size, (dwStyle & WS_THICKFRAME) != 0)) {
        forgetWindow(window);
        recordFailure(failureOf<Why::WindowNotCreated>(failure->words));
        return nullptr;
    }

    CREATESTRUCTW create = {lpParam,   hInstance,     hMenu,        hWndParent,
                            nHeight,   nWidth,        Y,            X,
                            LONG(dwStyle), lpWindowName, lpClassName, 0};
    // A window its procedure refuses, or destroys while it is being made,
    // is no window: the caller gets none.
    if (!sendMessage(window, WM_NCCREATE, 0, LPARAM(&create)) || !isLiveWindow(window) ||
        sendMessage(window, WM_CREATE, 0, LPARAM(&create)) == -1 || !isLiveWindow(window)) {
        DestroyWindow(window);
        return nullptr;
    }
    if (dwStyle & WS_VISIBLE) ShowWindow(window, SW_SHOW);
    return isLiveWindow(window) ? window : nullptr;
} catch (const std::bad_alloc&) {
    return nullptr;
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    WindowRecord* record = lookup(hWnd);
    if (!record) return FALSE;
    WindowBackend& backend = *state().backend;
    const BOOL wasVisible = record->visible;

    ShowState shown;
    switch (nCmdShow) {
        case SW_HIDE: shown = ShowState::Hidden; break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE: shown = ShowState::Minimized; break;
        case SW_SHOWMAXIMIZED: shown = ShowState::Maximized; break;
        default: shown = ShowState::Normal; break;
    }
    backend.showWindow(hWnd, shown, record->background);
    losePixels(*record);

    if (shown == ShowState::Hidden) {
        record->visible = false;
        if (wasVisible) sendMessage(hWnd, WM_SHOWWINDOW, FALSE, 0);
        return wasVisible;
    }
    record->visible = true;
    if (!wasVisible) {
        sendMessage(hWnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(record = lookup(hWnd))) return wasVisible;  // destroyed by its WM_SHOWWINDOW
    }
    if (shown == ShowState::Minimized) {
        if (!record->minimized) {
            record->minimized = true;
            reportSize(hWnd, SIZE_MINIMIZED, {});
        }
    } else {
        record->minimized = false;
        record->maximized = shown == ShowState::Maximized;
        reportSize(hWnd, sizeKind(*record), backend.clientSize(hWnd));
    }
    return wasVisible;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    WindowRecord* record = lookup(hWnd);
    if (!record || record->destroying) return FALSE;
    record->destroying = true;
    state().backend->destroyWindow(hWnd);
    sendMessage(hWnd, WM_DESTROY, 0, 0);
    sendMessage(hWnd, WM_NCDESTROY, 0, 0);
    dropQueuedMessages(hWnd);
    forgetWindow(hWnd);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) { return isLiveWindow(hWnd); }

BOOL WINAPI IsZoomed(HWND hWnd) {
    const WindowRecord* record = lookup(hWnd);
    return record && record->maximized && !record->minimized;
}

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
