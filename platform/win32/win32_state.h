// The Win32 stand-in's one state record, shared by the layer's own files and by no one else.
#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "win32_platform.h"
#include "win32_window_backend.h"

struct HWND__ {
    WNDPROC windowProc = nullptr;
    std::uint32_t background = 0;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool destroying = false;
    bool sizeReported = false;        // no WM_SIZE yet: the first show sends one regardless
    WPARAM reportedKind = 0;          // what the last WM_SIZE said of it: SIZE_RESTORED, ...
    win32::ClientSize reportedSize;  // and the client size it carried
};

namespace win32 {

struct WindowClass {
    WNDPROC windowProc;
    HBRUSH background;
};

struct State {
    WindowBackend* backend = nullptr;
    std::map<std::wstring, WindowClass> classes;
    std::vector<HWND> windows;
    std::deque<MSG> queue;
    std::vector<WindowEvent> events;  // reused by every pump
    bool quitPosted = false;
    int quitCode = 0;
    char lastFailure[256] = {};  // why the last platform call that failed did
};

State& state();

LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends WM_SIZE unless the window already knows this size and kind.
void reportSize(HWND window, WPARAM kind, ClientSize size);
// The kind of WM_SIZE a size change of a window shown as it is now sends.
WPARAM sizeKind(HWND window);
void installCloseSignalHandlers();
// A box that says why the program failed is up: a close signal now ends the
// program at once, with the failure's code.
void whileAFailureIsShown(bool shown);

}  // namespace win32
