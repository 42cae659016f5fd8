// The Win32 stand-in's one state record, shared by the layer's own files and by no one else.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "win32_platform.h"
#include "win32_window_backend.h"

namespace win32 {

struct WindowRecord {
    WNDPROC windowProc = nullptr;
    std::uint32_t background = 0;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool destroying = false;
    std::uint64_t shownPicture = 0;  // see shownPicture(): set by a present that reached it, 0 by losePixels
    bool sizeReported = false;  // no WM_SIZE yet: the first show sends one regardless
    WPARAM reportedKind = 0;    // what the last WM_SIZE said of it: SIZE_RESTORED, ...
    ClientSize reportedSize;    // and the client size it carried
};

struct WindowClass {
    WNDPROC windowProc;
    HBRUSH background;
};

// NOTE: a handle is a slot's number and the slot's generation, never an
// address: once its window is destroyed the generation moves on, so an old
// handle (the device keeps one) names nothing, as the platform's handles
// do, even where a new window takes the slot.
struct WindowSlot {
    std::unique_ptr<WindowRecord> record;  // null while the slot is free
    std::uintptr_t generation = 1;
};

struct State {
    WindowBackend* backend = nullptr;
    std::thread::id thread;  // the one every call is made on: the one that installed the backend
    std::map<std::wstring, WindowClass> classes;
    std::vector<WindowSlot> slots;
    std::deque<MSG> queue;
    // What the backend reported and no pump has handled yet: a pump nested
    // in a window procedure goes on from where the outer one was.
    std::deque<WindowEvent> events;
    std::vector<WindowEvent> polled;  // what one look at the backend brings, before it joins them
    bool quitPosted = false;
    int quitCode = 0;
    std::optional<Failure> failure;  // for the next error box to say
    std::uint64_t picturesShown = 0;  // every present that reached a window, each window's stamp from it
};

State& state();

// The live window a handle names, on the layer's thread; null otherwise,
// with the platform's last error for it.
WindowRecord* lookup(HWND window);
std::vector<HWND> liveWindows();
// The new window's handle; null where the desktop holds all it can.
HWND adoptWindow(std::unique_ptr<WindowRecord> record);
// Its handle names nothing from here on.
void forgetWindow(HWND window);
// False, with the platform's last error, for a call from another thread.
bool onLayerThread();
void setLastError(DWORD error);

// Sends to the window procedure; 0 where the handle names no live window.
// Whatever the procedure did, the caller looks its window up again after.
LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends WM_SIZE unless the window already knows this size and kind.
void reportSize(HWND window, WPARAM kind, ClientSize size);
// What the window showed may be gone: the one way the layer says so.
void losePixels(WindowRecord& window);
// The kind of WM_SIZE a size change of a window shown as it is now sends.
WPARAM sizeKind(const WindowRecord& window);
// The recorded failure, for the error box that says it; none is left.
std::optional<Failure> takeFailureForBox();
// Whether a close signal came since the last look, which it takes.
bool takeCloseSignal();
// SIGINT and SIGTERM as close requests, where they were not ignored on
// entry, and unblocked with what their deadline needs, whatever the mask a
// launcher handed down.
void installCloseSignalHandlers();
// For tests that raise a close signal in their own process: the deadline it
// armed is taken back, so that the process is not ended by it.
void takeBackCloseDeadline();
// A box that says why the program failed is up: a close signal now ends the
// program at once, with the failure's code.
void whileAFailureIsShown(bool shown);

}  // namespace win32
