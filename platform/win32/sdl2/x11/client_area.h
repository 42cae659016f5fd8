// What the X11 presenters of ours share: the window's pixel format as the
// server has it, and the part of a client area the screen can show.
#pragma once

#include <xcb/xcb.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include "win32_failures.h"
#include "win32_window_backend.h"

struct SDL_Window;

namespace win32::x11 {

template <typename Reply>
struct FreeReply {
    void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply<Reply>>;

// A request's answer, or none.
// NOTE: xcb waits for ever for the answer to a request it could not send (its
// write refused, the connection shut as it went): a wait goes ahead only once
// the requests have left.
template <typename Reply, typename Cookie>
ReplyPtr<Reply> answerTo(xcb_connection_t* connection, Cookie cookie,
                         Reply* (*replyOf)(xcb_connection_t*, Cookie, xcb_generic_error_t**)) {
    if (xcb_flush(connection) <= 0) return nullptr;
    return ReplyPtr<Reply>(replyOf(connection, cookie, nullptr));
}

// Whether the server has handled every request sent before: false where they
// could not be sent.
inline bool serverCaughtUp(xcb_connection_t* connection) {
    return answerTo(connection, xcb_get_input_focus(connection), xcb_get_input_focus_reply) != nullptr;
}

// The X connection (SDL's, through Xlib) and window behind an SDL window.
struct XcbWindow {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
};
// Why not, where it is no X11 window.
Failable<XcbWindow> xcbWindowOf(SDL_Window* window);

// A window's pixels as the server takes them in a Z-format image.
struct PixelFormat {
    int depth = 0;
    int bitsPerPixel = 0;
    int scanlinePad = 0;  // in bits
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    bool channels = false;  // true or direct colour: the masks are the pixel
    bool leastSignificantByteFirst = false;

    // The device's own: 32-bit words of 0x00RRGGBB as `host` stores them.
    // NOTE: a server of the other byte order (a big-endian client of an x86
    // server) reads those words' bytes backwards.
    bool takesDeviceWords(std::endian host = std::endian::native) const {
        return isXrgbLayout() && leastSignificantByteFirst == (host == std::endian::little);
    }
    // 8 bits a channel in 32-bit words, red highest, in either byte order.
    bool isXrgbLayout() const {
        return channels && depth == 24 && bitsPerPixel == 32 && redMask == 0xFF0000 && greenMask == 0x00FF00 &&
               blueMask == 0x0000FF;
    }
};

// Nothing where the server will not say.
std::optional<PixelFormat> pixelFormatOf(xcb_connection_t* connection, xcb_window_t window);

// The size of the screen the window is on, as the server has it now (RandR
// may change it).
ClientSize screenSizeOf(xcb_connection_t* connection, xcb_window_t window);

// NOTE: a window can be far larger than the screen (a window manager grants
// 65533 x 65510 when asked): 17 GB of pixels for the whole of it, none of it
// seen. A presenter of ours keeps memory for no more than the screen shows,
// and draws and puts only the part on the screen.
ClientSize memoryFor(ClientSize client, ClientSize screen);

struct ScreenPart {
    int left = 0, top = 0, width = 0, height = 0;
};

// The part of the client area on the screen, in the client area's
// coordinates, no larger than the memory kept for it.
ScreenPart partOnScreen(SDL_Window* window, ClientSize client, ClientSize memory);

// The whole client area in one pixel of the window's own format, drawn by the
// server itself as it draws a window's background whenever part of it is
// exposed: nothing to copy.
void fillWithBackground(xcb_connection_t* connection, xcb_window_t window, std::uint32_t pixel);

}  // namespace win32::x11
