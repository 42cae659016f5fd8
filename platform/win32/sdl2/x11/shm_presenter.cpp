// Presenting on X11 through shared memory the X server maps from a file
// descriptor (MIT-SHM 1.2). SDL's window surface shares System V segments,
// which the server can only fault in a page at a time as it first reads them;
// a memory file it maps as it maps any file, many pages a fault. Puts are not
// waited for: a frame waits for the server only where it would write over
// pixels the server may still be reading.
#include <SDL.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <optional>

#include "sdl2_presenter.h"
#include "sdl2_shared_memory.h"
#include "x11/client_area.h"
#include "win32_failures.h"

namespace win32::x11 {

namespace {

// Why the window's pixels are not the device's own; none where they are.
std::optional<Failure> whyNotXrgbWords(xcb_connection_t* connection, xcb_window_t window) {
    const std::optional<PixelFormat> format = pixelFormatOf(connection, window);
    if (!format) return failureOf<Why::VisualUnknown>();
    if (format->depth != 24) return failureOf<Why::NotTwentyFourBit>();
    if (!format->isXrgbLayout()) return failureOf<Why::NotEightBitChannels>();
    if (!format->takesDeviceWords()) return failureOf<Why::OtherByteOrder>();
    return std::nullopt;
}

// File descriptors pass over local sockets only: a connection over TCP
// (X forwarded over ssh, say) has no shared memory of any kind.
bool isLocal(xcb_connection_t* connection) {
    sockaddr_storage address = {};
    socklen_t length = sizeof(address);
    return getsockname(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
           address.ss_family == AF_UNIX;
}

bool sharesMemoryByFile(xcb_connection_t* connection) {
    xcb_prefetch_extension_data(connection, &xcb_shm_id);
    if (xcb_flush(connection) <= 0) return false;  // as answerTo: the answer's wait needs the request sent
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!extension || !extension->present) return false;
    const auto version = answerTo(connection, xcb_shm_query_version(connection), xcb_shm_query_version_reply);
    return version && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2));
}

class XShmPresenter final : public Sdl2Presenter {
public:
    XShmPresenter(SDL_Window* window, xcb_connection_t* connection, xcb_window_t xwindow)
        : m_window(window), m_connection(connection), m_xwindow(xwindow), m_gc(xcb_generate_id(connection)) {
        xcb_create_gc(m_connection, m_gc, m_xwindow, 0, nullptr);
    }
    ~XShmPresenter() override {
        release();
        xcb_free_gc(m_connection, m_gc);
        xcb_flush(m_connection);
    }
    XShmPresenter(const XShmPresenter&) = delete;
    XShmPresenter& operator=(const XShmPresenter&) = delete;

    // Memory for the part of the client area the screen can show, at its
    // largest; why not where the server will not map it, which only trying tells.
    std::optional<Failure> shareClientArea() {
        int width = 0, height = 0;
        SDL_GetWindowSize(m_window, &width, &height);
        if (width <= 0 || height <= 0) return std::nullopt;  // for the first lock to share
        if (width == m_clientWidth && height == m_clientHeight) return std::nullopt;
        const ClientSize memory = memoryFor({width, height}, screenSizeOf(m_connection, m_xwindow));
        if (std::optional<Failure> notShared = share(memory.width, memory.height)) return notShared;
        m_clientWidth = width;
        m_clientHeight = height;
        return std::nullopt;
    }

    Failable<PixelSpan> lock() override {
        if (std::optional<Failure> notShared = shareClientArea()) return *notShared;
        if (!m_pixels) return PixelSpan{};
        if (m_serverReading) {
            // Any reply comes after the put before it is done.
            if (!serverCaughtUp(m_connection)) return failureOf<Why::XConnectionBroken>();
            m_serverReading = false;
        }
        m_shown = partOnScreen(m_window, {m_clientWidth, m_clientHeight}, {m_width, m_height});
        if (m_shown.width <= 0 || m_shown.height <= 0) return PixelSpan{};  // wholly off the screen: nothing to show
        return PixelSpan{m_pixels, m_shown.width, m_shown.height, m_width, m_shown.left, m_shown.top,
                {m_clientWidth, m_clientHeight}};
    }

    bool present() override {
        if (!m_pixels || m_shown.width <= 0 || m_shown.height <= 0) return false;
        xcb_shm_put_image(m_connection, m_xwindow, m_gc, std::uint16_t(m_width), std::uint16_t(m_height), 0, 0,
                          std::uint16_t(m_shown.width), std::uint16_t(m_shown.height), std::int16_t(m_shown.left),
                          std::int16_t(m_shown.top), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_segment, 0);
        // A put the connection could not carry reached nothing.
        m_serverReading = xcb_flush(m_connection) > 0;
        return m_serverReading;
    }

    void fill(std::uint32_t color) override { fillWithBackground(m_connection, m_xwindow, color & 0xFFFFFF); }

private:
    // Memory for a client area of the size given, mapped by the server too.
    std::optional<Failure> share(int width, int height) {
        release();
        if (width > 0xFFFF || height > 0xFFFF) return failureOf<Why::TooLargeForXImage>();
        const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
        const auto [file, pixels] = mapSharedMemory(bytes);
        if (file < 0) return failureOf<Why::NoMemoryToShare>();
        const xcb_shm_seg_t segment = xcb_generate_id(m_connection);
        // xcb closes the file once it has passed it on.
        const xcb_void_cookie_t attach = xcb_shm_attach_fd_checked(m_connection, segment, file, 0);
        // Once the server has caught up, its answer to the attach is in
        // (xcb_request_check would otherwise send a request of its own, and
        // wait for ever where that could not be sent). The loss of the
        // connection itself is Xlib's to report, at its next read.
        const bool answered = serverCaughtUp(m_connection);
        xcb_generic_error_t* refused = answered ? xcb_request_check(m_connection, attach) : nullptr;
        if (!answered || refused) {
            std::free(refused);
            munmap(pixels, bytes);
            return failureOf<Why::SharedMemoryUnmapped>();
        }
        m_pixels = pixels;
        m_segment = segment;
        m_width = width;
        m_height = height;
        return std::nullopt;
    }

    // The server keeps its own mapping until it has done with what it reads.
    void release() {
        if (!m_pixels) return;
        xcb_shm_detach(m_connection, m_segment);
        munmap(m_pixels, std::size_t(m_width) * std::size_t(m_height) * 4);
        m_pixels = nullptr;
        m_width = m_height = 0;
        m_clientWidth = m_clientHeight = 0;
        m_serverReading = false;
    }

    SDL_Window* m_window;
    xcb_connection_t* m_connection;  // SDL's, through Xlib
    xcb_window_t m_xwindow;
    xcb_gcontext_t m_gc;
    std::uint32_t* m_pixels = nullptr;
    xcb_shm_seg_t m_segment = 0;
    int m_width = 0, m_height = 0;              // of the memory
    int m_clientWidth = 0, m_clientHeight = 0;  // of the whole client area
    ScreenPart m_shown;                               // what the last lock handed out
    bool m_serverReading = false;  // a put the server may not have finished
};

}  // namespace

PresenterOrWhyNot makeShmPresenter(SDL_Window* window) {
    const Failable<XcbWindow> x11 = xcbWindowOf(window);
    if (x11.failed()) return x11.failure();
    const auto [connection, xwindow] = x11.value();
    if (!isLocal(connection)) return failureOf<Why::XServerElsewhere>();
    if (!sharesMemoryByFile(connection)) return failureOf<Why::XServerMapsNoFiles>();
    if (std::optional<Failure> otherPixels = whyNotXrgbWords(connection, xwindow)) return *otherPixels;
    auto presenter = std::make_unique<XShmPresenter>(window, connection, xwindow);
    if (std::optional<Failure> notShared = presenter->shareClientArea()) return *notShared;
    return presenter;
}

}  // namespace win32::x11
