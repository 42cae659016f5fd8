/*
 * Asks the X server about an SDL window and works out how much of it needs pixels. A presenter
 * first gets the xcb connection and window, then the pixel format, which decides whether and how
 * it can convert. On a change of size it bounds its memory by the screen's size, and at each lock
 * finds which part of the client area that memory stands for. Nothing is kept between calls, and a
 * server that does not answer yields an empty result.
 */
#include "x11/client_area.h"

#include <SDL.h>
#include <X11/Xlib-xcb.h>

#include <algorithm>

#include "sdl2_native_window.h"
#include "win32_failures.h"

namespace win32::x11 {

Failable<XcbWindow> xcbWindowOf(SDL_Window* window) {
    const NativeWindow native = nativeWindowOf(window);
    if (native.server != NativeWindow::Server::X11) return failureOf<Why::NotAnX11Window>();
    // The connection is the one Xlib itself uses, so it lives and ends with SDL's display.
    return XcbWindow{XGetXCBConnection(native.x11Display), xcb_window_t(native.x11Window)};
}

std::optional<PixelFormat> pixelFormatOf(xcb_connection_t* connection, xcb_window_t window) {
    // Asked before the wait for the attributes, so one round trip brings both answers.
    const auto geometryAsked = xcb_get_geometry(connection, window);
    const auto attributes =
        answerTo(connection, xcb_get_window_attributes(connection, window), xcb_get_window_attributes_reply);
    const auto geometry = answerTo(connection, geometryAsked, xcb_get_geometry_reply);
    if (!attributes || !geometry) return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    PixelFormat format;
    format.depth = geometry->depth;
    format.leastSignificantByteFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    // Depth is not storage size: depth 24 commonly takes 32 bits a pixel. With no match both stay
    // 0, which PixelConverter::converts refuses.
    for (auto pixmap = xcb_setup_pixmap_formats_iterator(setup); pixmap.rem; xcb_format_next(&pixmap))
        if (pixmap.data->depth == geometry->depth) {
            format.bitsPerPixel = pixmap.data->bits_per_pixel;
            format.scanlinePad = pixmap.data->scanline_pad;
        }
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen))
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem; xcb_depth_next(&depth))
            for (auto type = xcb_depth_visuals_iterator(depth.data); type.rem; xcb_visualtype_next(&type))
                if (type.data->visual_id == attributes->visual) {
                    // SDL may give its windows a DirectColor visual, for gamma
                    // ramps; the pixels are written the same, and its colormap
                    // is SDL's to keep.
                    format.channels = type.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                                      type.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
                    format.redMask = type.data->red_mask;
                    format.greenMask = type.data->green_mask;
                    format.blueMask = type.data->blue_mask;
                }
    return format;
}

ClientSize screenSizeOf(xcb_connection_t* connection, xcb_window_t window) {
    const auto geometry = answerTo(connection, xcb_get_geometry(connection, window), xcb_get_geometry_reply);
    if (!geometry) return {};
    const auto root = answerTo(connection, xcb_get_geometry(connection, geometry->root), xcb_get_geometry_reply);
    return root ? ClientSize{root->width, root->height} : ClientSize{};
}

ClientSize memoryFor(ClientSize client, ClientSize screen) {
    // A screen the server would not measure bounds nothing: the window's own size.
    if (screen.width <= 0 || screen.height <= 0) return client;
    return {std::min(client.width, screen.width), std::min(client.height, screen.height)};
}

ScreenPart partOnScreen(SDL_Window* window, ClientSize client, ClientSize memory) {
    if (memory.width == client.width && memory.height == client.height) return {0, 0, memory.width, memory.height};
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    // With a client 5000 wide and memory 1920, x = -1000 gives left 1000, x = 200 gives 0, and x =
    // -4000 stops at 3080. The memory must not exceed the client, or the clamp's bounds cross;
    // memoryFor sees to that.
    return {std::clamp(-x, 0, client.width - memory.width), std::clamp(-y, 0, client.height - memory.height),
            memory.width, memory.height};
}

void fillWithBackground(xcb_connection_t* connection, xcb_window_t window, std::uint32_t pixel) {
    xcb_change_window_attributes(connection, window, XCB_CW_BACK_PIXEL, &pixel);
    // A new background pixel repaints nothing by itself; the clear does, zero width and height
    // reaching to the window's far edges.
    xcb_clear_area(connection, 0, window, 0, 0, 0, 0);
    xcb_flush(connection);
}

}  // namespace win32::x11
