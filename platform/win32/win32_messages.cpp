// The message queue: posted messages, the quit request, and what the backend
// reports turned into the messages Windows would send.
#include <algorithm>
#include <chrono>
#include <new>

#include "win32_state.h"

namespace win32 {

namespace {

DWORD tickCount() {
    using namespace std::chrono;
    return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void handle(const WindowEvent& event) {
    HWND window = event.window;
    WindowRecord* record = lookup(window);
    if (!record) return;
    if (event.kind != WindowEvent::Kind::CloseRequested) losePixels(*record);
    switch (event.kind) {
        case WindowEvent::Kind::Resized:
            if (!record->minimized) reportSize(window, sizeKind(*record), event.size);
            break;
        case WindowEvent::Kind::Minimized:
            if (!record->minimized) {
                record->minimized = true;
                reportSize(window, SIZE_MINIMIZED, {});
            }
            break;
        // A maximised window says so with its size, however it came to be
        // maximised, and a restored one likewise; a desktop that reports the
        // new size before the new state has the state's kind sent again.
        case WindowEvent::Kind::Maximized:
        case WindowEvent::Kind::Restored: {
            const bool maximized = event.kind == WindowEvent::Kind::Maximized;
            if (!record->minimized && record->maximized == maximized) break;
            record->minimized = false;
            record->maximized = maximized;
            reportSize(window, sizeKind(*record), state().backend->clientSize(window));
            break;
        }
        case WindowEvent::Kind::Exposed: break;
        case WindowEvent::Kind::CloseRequested: PostMessageW(window, WM_CLOSE, 0, 0); break;
    }
}

// What the desktop did since the last look; size changes are sent to the
// window procedure at once, as Windows sends them, and closes are posted.
// NOTE: a window procedure may look at the queue while one of these is sent
// to it (any modal loop does, MessageBoxW's too): the nested look goes on
// with the events the outer one has not handled yet, then with new ones, so
// that every procedure sees them once each, in the order they happened.
void pump() {
    State& s = state();
    if (takeCloseSignal()) {
        // A termination signal is the user asking every window to close.
        for (HWND window : liveWindows()) PostMessageW(window, WM_CLOSE, 0, 0);
    }
    if (!s.backend) return;
    s.polled.clear();
    try {
        s.backend->pollEvents(s.polled);
        s.events.insert(s.events.end(), s.polled.begin(), s.polled.end());
    } catch (const std::bad_alloc&) {
        // What did fit is handled; the rest of this look is lost, as events
        // past a full queue are on the platform.
    }
    while (!s.events.empty()) {
        const WindowEvent event = s.events.front();
        s.events.pop_front();
        handle(event);
    }
}

bool matches(const MSG& msg, HWND window, UINT first, UINT last) {
    if (window && msg.hwnd != window) return false;
    return (first == 0 && last == 0) || (msg.message >= first && msg.message <= last);
}

}  // namespace

}  // namespace win32

using namespace win32;

BOOL WINAPI PeekMessageW(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                         UINT wRemoveMsg) {
    if (!lpMsg || !onLayerThread()) return FALSE;
    pump();
    State& s = state();
    const auto found = std::find_if(s.queue.begin(), s.queue.end(), [&](const MSG& msg) {
        return matches(msg, hWnd, wMsgFilterMin, wMsgFilterMax);
    });
    if (found != s.queue.end()) {
        *lpMsg = *found;
        if (wRemoveMsg & PM_REMOVE) s.queue.erase(found);
        return TRUE;
    }
    // WM_QUIT comes only once the queue holds nothing else.
    const bool quitWanted = (wMsgFilterMin == 0 && wMsgFilterMax == 0) ||
                            (WM_QUIT >= wMsgFilterMin && WM_QUIT <= wMsgFilterMax);
    if (s.quitPosted && s.queue.empty() && quitWanted) {
        *lpMsg = MSG{nullptr, WM_QUIT, WPARAM(s.quitCode), 0, tickCount(), {}};
        if (wRemoveMsg & PM_REMOVE) s.quitPosted = false;
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* /*lpMsg*/) {
    return FALSE;  // no keyboard messages, so nothing to translate into characters
}

LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
    if (!lpMsg) return 0;
    return sendMessage(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) try {
    if (!isLiveWindow(hWnd)) return FALSE;  // another thread's post included: see docs/internals.md
    state().queue.push_back(MSG{hWnd, Msg, wParam, lParam, tickCount(), {}});
    return TRUE;
} catch (const std::bad_alloc&) {
    return FALSE;  // the platform's answer to a full queue
}

void WINAPI PostQuitMessage(int nExitCode) {
    if (!onLayerThread()) return;
    State& s = state();
    s.quitPosted = true;
    s.quitCode = nExitCode;
}
