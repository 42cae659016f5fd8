// The seam between the Win32 stand-in and whatever really shows a window: SDL2
// for a desktop, the null backend for tests without a display.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win32_failures.h"

namespace win32 {

struct ClientSize {
    int width = 0;
    int height = 0;
    bool operator==(const ClientSize&) const = default;
};

// Pixels of a client area, 0x00RRGGBB each, `pitch` pixels from row to row:
// the whole of it, or, where only part of a huge window can be seen (one far
// larger than the screen), the part at (left, top) of a client area `whole`,
// or a band of its rows that the rows below follow (`rowsFollow`), each band
// locked and presented in turn.
struct PixelSpan {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t pitch = 0;
    int left = 0, top = 0;
    ClientSize whole = {};  // none: the span is the whole client area
    bool rowsFollow = false;  // a band: the next lock, from row top + height, has the rows below
    ClientSize wholeSize() const { return whole.width > 0 ? whole : ClientSize{width, height}; }
};

enum class ShowState { Hidden, Normal, Minimized, Maximized };

// What happened to a window outside the program, in the backend's words.
struct WindowEvent {
    // Exposed: what the window showed is gone, and nothing else changed
    // (uncovered, moved, or what it was presented through was lost).
    enum class Kind { Resized, Minimized, Maximized, Restored, Exposed, CloseRequested };
    Kind kind;
    HWND window;
    ClientSize size;  // Resized only
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    // Creates the window hidden, its client area `size`; the reason where it
    // cannot, none where it did.
    virtual std::optional<Failure> createWindow(HWND window, const std::string& utf8Title, POINT position,
                                                ClientSize size, bool resizable) = 0;
    virtual void destroyWindow(HWND window) = 0;
    // `background` (0x00RRGGBB) fills the client area until the first present.
    virtual void showWindow(HWND window, ShowState state, std::uint32_t background) = 0;
    virtual ClientSize clientSize(HWND window) = 0;
    // Appends what happened since the last call; never blocks.
    virtual void pollEvents(std::vector<WindowEvent>& events) = 0;

    // Makes ready to present to the window; the reason where nothing can be
    // shown in it.
    virtual std::optional<Failure> preparePresentation(HWND window) = 0;
    // The client area's pixels to present into, from row `firstRow` down:
    // all of them (or all that can be seen), or a band of as many rows as the
    // backend takes at a time, which says that rows follow. The failure where
    // presenting failed; an empty span where there is just nothing to draw
    // into (no area). Every non-empty span is handed back through
    // presentClientPixels.
    virtual Failable<PixelSpan> lockClientPixels(HWND window, int firstRow) = 0;
    // Shows what was drawn into the span; true where the picture reached the
    // window. NOTE: a window keeps what the last present that reached it put
    // there until an event says otherwise: a backend reports every way it
    // can lose it (a resize, a minimise or restore, Exposed for the rest),
    // and keeps no such word of its own.
    virtual bool presentClientPixels(HWND window) = 0;
    // The display's refresh rate; 0 where there is no display to wait for.
    virtual int refreshRateHz(HWND window) = 0;
    // Waits for the display's next frame itself, where the host paces the
    // backend (a browser's animation frames); false where the device's own
    // pacer is to wait, from the refresh rate.
    virtual bool waitForNextFrame(HWND /*window*/) { return false; }

    // A message box, shown until the person answers it, where the backend
    // can show one; the Win32 layer has already said the text on stderr.
    virtual void showMessageBox(const std::string& utf8Caption, const std::string& utf8Text, bool error) = 0;
};

}  // namespace win32
