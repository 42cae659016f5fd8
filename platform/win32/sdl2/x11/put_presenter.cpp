// Presenting on X11 through the core protocol's PutImage, for what shared
// memory cannot serve: a server elsewhere (X forwarded over ssh), one without
// MIT-SHM, and visuals other than the device's own (16 or 30 bits, say),
// whose pixels are converted a band at a time as they are put.
#include <SDL.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

#include "sdl2_presenter.h"
#include "x11/client_area.h"
#include "x11/pixel_converter.h"
#include "win32_failures.h"

namespace win32::x11 {

namespace {

// NOTE: each put is one request, and a request has a largest size (256 kB
// without BIG-REQUESTS); a band that size also bounds the memory the
// conversion needs, whatever the screen.
constexpr std::size_t largestBandBytes = 1 << 20;
constexpr std::size_t putRequestHeaderBytes = 24;

class XPutPresenter final : public Sdl2Presenter {
public:
    XPutPresenter(SDL_Window* window, xcb_connection_t* connection, xcb_window_t xwindow,
                  const PixelFormat& format)
        : m_window(window),
          m_connection(connection),
          m_xwindow(xwindow),
          m_gc(xcb_generate_id(connection)),
          m_depth(std::uint8_t(format.depth)),
          m_converter(format) {
        xcb_create_gc(m_connection, m_gc, m_xwindow, 0, nullptr);
        // None where the connection is already lost: any band will do then.
        const std::size_t largestRequest = std::size_t(xcb_get_maximum_request_length(m_connection)) * 4;
        m_bandBytes = largestRequest > putRequestHeaderBytes
                          ? std::min(largestBandBytes, largestRequest - putRequestHeaderBytes)
                          : largestBandBytes;
    }
    ~XPutPresenter() override {
        xcb_free_gc(m_connection, m_gc);
        xcb_flush(m_connection);
    }
    XPutPresenter(const XPutPresenter&) = delete;
    XPutPresenter& operator=(const XPutPresenter&) = delete;

    Failable<PixelSpan> lock() override {
        int width = 0, height = 0;
        SDL_GetWindowSize(m_window, &width, &height);
        if (width <= 0 || height <= 0) return PixelSpan{};
        if (width != m_client.width || height != m_client.height) {
            m_client = {};
            m_memory = memoryFor({width, height}, screenSizeOf(m_connection, m_xwindow));
            try {
                m_pixels.assign(std::size_t(m_memory.width) * std::size_t(m_memory.height), 0);
            } catch (const std::bad_alloc&) {
                m_pixels = {};
                return failureOf<Why::OutOfMemory>();
            }
            m_client = {width, height};
        }
        m_shown = partOnScreen(m_window, m_client, m_memory);
        if (m_shown.width <= 0 || m_shown.height <= 0) return PixelSpan{};
        return PixelSpan{m_pixels.data(), m_shown.width, m_shown.height, m_memory.width,
                         m_shown.left, m_shown.top, m_client};
    }

    bool present() override {
        if (m_pixels.empty() || m_shown.width <= 0 || m_shown.height <= 0) return false;
        // Columns at a time only where one row is more than a request holds.
        const std::size_t columnsInABand = m_bandBytes / std::size_t(m_converter.bytesPerPixel()) - 1;  // room to pad
        const int columns = int(std::clamp<std::size_t>(columnsInABand, 1, std::size_t(m_shown.width)));
        for (int left = 0; left < m_shown.width; left += columns) {
            const int width = std::min(columns, m_shown.width - left);
            const std::size_t rowBytes = m_converter.rowBytes(width);
            const int rows = int(std::clamp<std::size_t>(m_bandBytes / rowBytes, 1, std::size_t(m_shown.height)));
            // The device's own pixels, whole rows: put as drawn, no copy.
            const bool asDrawn = m_converter.copies() && width == m_memory.width;
            if (!asDrawn) m_band.resize(rowBytes * std::size_t(rows));
            for (int top = 0; top < m_shown.height; top += rows) {
                const int height = std::min(rows, m_shown.height - top);
                const auto drawn = [&](int row) {
                    return std::size_t(top + row) * std::size_t(m_memory.width) + std::size_t(left);
                };
                for (int row = 0; row < height && !asDrawn; ++row)
                    m_converter.convertRow(&m_pixels[drawn(row)], width, &m_band[std::size_t(row) * rowBytes]);
                const auto* band = asDrawn ? reinterpret_cast<const std::uint8_t*>(&m_pixels[drawn(0)]) : m_band.data();
                xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_xwindow, m_gc, std::uint16_t(width),
                              std::uint16_t(height), std::int16_t(m_shown.left + left), std::int16_t(m_shown.top + top),
                              0, m_depth, std::uint32_t(rowBytes * std::size_t(height)), band);
            }
        }
        // A put the connection could not carry reached nothing.
        return xcb_flush(m_connection) > 0;
    }

    void fill(std::uint32_t color) override { fillWithBackground(m_connection, m_xwindow, m_converter.pixelOf(color)); }

private:
    SDL_Window* m_window;
    xcb_connection_t* m_connection;  // SDL's, through Xlib
    xcb_window_t m_xwindow;
    xcb_gcontext_t m_gc;
    std::uint8_t m_depth;
    PixelConverter m_converter;
    std::size_t m_bandBytes = 0;
    ClientSize m_client;                 // of the whole client area
    ClientSize m_memory;                 // of the part kept: no larger than the screen
    std::vector<std::uint32_t> m_pixels;  // what the device draws, in its own format
    std::vector<std::uint8_t> m_band;     // a band of them in the window's
    ScreenPart m_shown;                   // what the last lock handed out
};

}  // namespace

PresenterOrWhyNot makePutPresenter(SDL_Window* window) {
    const Failable<XcbWindow> x11 = xcbWindowOf(window);
    if (x11.failed()) return x11.failure();
    const auto [connection, xwindow] = x11.value();
    const std::optional<PixelFormat> format = pixelFormatOf(connection, xwindow);
    if (!format) return failureOf<Why::VisualUnknown>();
    if (!PixelConverter::converts(*format)) return failureOf<Why::NoTrueColourVisual>();
    return std::make_unique<XPutPresenter>(window, connection, xwindow, *format);
}

}  // namespace win32::x11
