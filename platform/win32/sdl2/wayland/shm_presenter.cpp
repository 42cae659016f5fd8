// Presenting on Wayland through memory shared with the compositor (wl_shm),
// attached to SDL's own surface: no GL, so no software GL on a machine
// without a GPU, and no buffer the window's size where the window is larger
// than the outputs (see bufferSizeFor): the compositor stretches a smaller one.
#include <SDL.h>
#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>

#include "sdl2_native_window.h"
#include "sdl2_presenter.h"
#include "wayland/buffer_size.h"
#include "wayland/output_scale.h"
#include "wayland/pixel_format.h"
#include "wayland/registry.h"
#include "wayland/roundtrip.h"
#include "wayland/shm_buffer.h"
#include "viewporter-client-protocol.h"
#include "win32_failures.h"

namespace win32::wayland {

namespace {

// As long as the compositor is given to answer when asked what it offers.
constexpr std::chrono::seconds compositorPatience{1};

// NOTE: a second viewport on a surface is a protocol error. SDL 2.26 makes
// none for windows like ours, so the viewport is ours to make; SDL 2.32
// makes one for every window and stretches with it. Releases between get
// buffers the window's size.
enum class Stretch { OurViewport, SdlViewport, Unavailable };

Stretch stretchWith(bool compositorHasViewporter) {
    if (!compositorHasViewporter) return Stretch::Unavailable;
    SDL_version linked;
    SDL_GetVersion(&linked);
    const auto version = std::tie(linked.major, linked.minor);
    if (version < std::make_tuple(2, 28)) return Stretch::OurViewport;
    if (version >= std::make_tuple(2, 32)) return Stretch::SdlViewport;
    return Stretch::Unavailable;
}

// The device's words as this machine stores them.
constexpr std::uint32_t deviceFormat = shmFormatFor(std::endian::native);

struct Globals {
    wl_shm* shm = nullptr;
    wp_viewporter* viewporter = nullptr;
    bool offersDeviceFormat = everyCompositorOffers(deviceFormat);
};

const wl_shm_listener formatListener = {
    .format =
        [](void* data, wl_shm*, uint32_t format) {
            if (format == deviceFormat) static_cast<Globals*>(data)->offersDeviceFormat = true;
        },
};

const wl_registry_listener registryListener = {
    .global =
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
            auto& globals = *static_cast<Globals*>(data);
            if (!globals.shm && std::strcmp(interface, wl_shm_interface.name) == 0) {
                globals.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
                if (globals.shm) wl_shm_add_listener(globals.shm, &formatListener, &globals);
            } else if (!globals.viewporter && std::strcmp(interface, wp_viewporter_interface.name) == 0) {
                globals.viewporter =
                    static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
            }
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

struct ShmBuffer {
    ShmPixels memory;
    ClientSize size;
    bool busy = false;  // attached, and not yet released by the compositor
};

const wl_buffer_listener releaseListener = {
    .release = [](void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy = false; },
};

// Every output's bounds together, in the window's own units.
ClientSize outputsTogether() {
    SDL_Rect all = {};
    for (int display = 0, count = SDL_GetNumVideoDisplays(); display < count; ++display) {
        SDL_Rect bounds, both;
        if (SDL_GetDisplayBounds(display, &bounds) != 0) continue;
        SDL_UnionRect(&all, &bounds, &both);
        all = both;
    }
    return {all.w, all.h};
}

class WaylandShmPresenter final : public Sdl2Presenter {
public:
    WaylandShmPresenter(SDL_Window* window, wl_display* display, wl_surface* surface)
        : m_window(window), m_display(display), m_surface(surface), m_queue(wl_display_create_queue(display)) {}
    ~WaylandShmPresenter() override {
        for (ShmBuffer& buffer : m_buffers) drop(buffer);
        if (m_viewport) wp_viewport_destroy(m_viewport);
        if (m_globals.viewporter) wp_viewporter_destroy(m_globals.viewporter);
        if (m_globals.shm) wl_shm_destroy(m_globals.shm);
        if (m_registry) wl_registry_destroy(m_registry);
        wl_display_flush(m_display);
        if (m_queue) wl_event_queue_destroy(m_queue);
    }
    WaylandShmPresenter(const WaylandShmPresenter&) = delete;
    WaylandShmPresenter& operator=(const WaylandShmPresenter&) = delete;

    // What the compositor offers, on a queue of ours: SDL's own stays SDL's.
    // None where it can present; why not otherwise.
    std::optional<Failure> start() {
        m_registry = registryOn(m_display, m_queue);
        if (!m_registry) return failureOf<Why::OutOfMemory>();
        if (wl_registry_add_listener(m_registry, &registryListener, &m_globals) != 0 ||
            !roundtripWithin(m_display, m_queue, compositorPatience))
            return failureOf<Why::CompositorSilent>();
        if (!m_globals.shm) return failureOf<Why::CompositorSharesNoMemory>();
        // The formats come once the compositor has seen the bind.
        if (!m_globals.offersDeviceFormat && !roundtripWithin(m_display, m_queue, compositorPatience))
            return failureOf<Why::CompositorSilent>();
        if (!m_globals.offersDeviceFormat) return failureOf<Why::CompositorTakesOtherByteOrder>();
        m_stretch = stretchWith(m_globals.viewporter != nullptr);
        if (m_stretch == Stretch::OurViewport) m_viewport = wp_viewporter_get_viewport(m_globals.viewporter, m_surface);
        // A buffer for the window as it is (shown or not): where no memory
        // can be shared (a file-size limit), another way has to present,
        // from the start.
        const Failable<ShmBuffer*> first = bufferForTheWindow();
        if (first.failed()) return first.failure();
        return std::nullopt;
    }

    Failable<PixelSpan> lock() override {
        m_locked = nullptr;
        // A hidden window's surface has no role, and a buffer for it is a protocol error.
        if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_HIDDEN) return PixelSpan{};
        const Failable<ShmBuffer*> buffer = bufferForTheWindow();
        if (buffer.failed()) return buffer.failure();
        m_locked = buffer.value();
        if (!m_locked) return PixelSpan{};
        const ClientSize size = m_locked->size;
        return PixelSpan{m_locked->memory.pixels, size.width, size.height, size.width};
    }

    bool present() override {
        ShmBuffer* drawn = std::exchange(m_locked, nullptr);
        if (!drawn) return false;
        if (m_viewport) wp_viewport_set_destination(m_viewport, m_windowSize.width, m_windowSize.height);
        wl_surface_attach(m_surface, drawn->memory.buffer, 0, 0);
        if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(m_surface)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
            wl_surface_damage_buffer(m_surface, 0, 0, drawn->size.width, drawn->size.height);
        else
            wl_surface_damage(m_surface, 0, 0, INT32_MAX, INT32_MAX);
        wl_surface_commit(m_surface);
        drawn->busy = true;
        m_shownSize = drawn->size;
        // What a full socket holds back goes with SDL's next flush; only a
        // connection that is gone means the picture went nowhere.
        return wl_display_flush(m_display) >= 0 || errno == EAGAIN;
    }

    // NOTE: the releases SDL's pump read are heard each turn, not only at a
    // frame: a shrunk window's old buffers come back after its first frame
    // at the new size, and a still scene draws no other (128 MB of an 8K one).
    void giveBackUnusedMemory() override {
        if (wl_display_dispatch_queue_pending(m_display, m_queue) < 0) return;
        for (ShmBuffer& buffer : m_buffers)
            if (buffer.memory.buffer && !buffer.busy && &buffer != m_locked && buffer.size != m_shownSize) drop(buffer);
    }

    void fill(std::uint32_t color) override {
        const Failable<PixelSpan> locked = lock();  // a first frame says why, should it fail too
        const PixelSpan& span = locked.value();
        if (locked.failed() || !span.pixels) return;
        for (int row = 0; row < span.height; ++row) std::fill_n(span.pixels + row * span.pitch, span.width, color);
        present();
    }

private:
    // A free buffer for the window's size; none for a window of no size, or
    // while all are with the compositor.
    // NOTE: the picture is drawn in the output's own pixels and shown at the
    // window's logical size through the viewport: sharp on a scaled output,
    // where the compositor would blur a buffer of the window's size.
    Failable<ShmBuffer*> bufferForTheWindow() {
        SDL_GetWindowSize(m_window, &m_windowSize.width, &m_windowSize.height);
        if (m_windowSize.width <= 0 || m_windowSize.height <= 0) return nullptr;
        if (m_stretch == Stretch::Unavailable) return freeBuffer(m_windowSize);
        const double scale = outputScaleOf(m_window);
        return freeBuffer(bufferSizeFor(scaled(m_windowSize, scale), scaled(outputsTogether(), scale)));
    }

    static ClientSize scaled(ClientSize size, double scale) {
        return {int(std::lround(size.width * scale)), int(std::lround(size.height * scale))};
    }

    // A buffer of the size the compositor has done with, or a new one; none
    // where all are still with the compositor: the frame waits for the next.
    // None either, and nothing said, where the connection is lost: the
    // backend says that, once, as it ends the program.
    Failable<ShmBuffer*> freeBuffer(ClientSize size) {
        if (!heardReleases()) return nullptr;
        for (ShmBuffer& buffer : m_buffers)
            if (buffer.memory.buffer && !buffer.busy && buffer.size != size) drop(buffer);  // of a size gone by
        for (ShmBuffer& buffer : m_buffers)
            if (buffer.memory.buffer && !buffer.busy) return &buffer;
        for (ShmBuffer& buffer : m_buffers) {
            if (buffer.memory.buffer) continue;
            if (std::optional<Failure> notMade = make(buffer, size)) return *notMade;
            return &buffer;
        }
        return nullptr;
    }

    // Releases SDL's pump read are waiting on our queue; where none frees a
    // buffer, the connection is read once more, without waiting.
    bool heardReleases() {
        if (wl_display_dispatch_queue_pending(m_display, m_queue) < 0) return false;
        if (std::any_of(m_buffers.begin(), m_buffers.end(), [](const ShmBuffer& b) { return !b.memory.buffer || !b.busy; }))
            return true;
        if (wl_display_prepare_read_queue(m_display, m_queue) == 0) {
            pollfd connection = {wl_display_get_fd(m_display), POLLIN, 0};
            if (poll(&connection, 1, 0) > 0) {
                if (wl_display_read_events(m_display) < 0) return false;
            } else {
                wl_display_cancel_read(m_display);
            }
        }
        return wl_display_dispatch_queue_pending(m_display, m_queue) >= 0;
    }

    // None where it is made; why not otherwise.
    std::optional<Failure> make(ShmBuffer& buffer, ClientSize size) {
        Failable<ShmPixels> made = makeShmPixels(m_globals.shm, size.width, size.height, deviceFormat);
        if (made.failed()) return made.failure();
        buffer = {made.value(), size, false};
        wl_buffer_add_listener(buffer.memory.buffer, &releaseListener, &buffer);
        return std::nullopt;
    }

    static void drop(ShmBuffer& buffer) {
        wayland::drop(buffer.memory);
        buffer = {};
    }

    SDL_Window* m_window;
    wl_display* m_display;   // SDL's
    wl_surface* m_surface;   // SDL's, the window's own
    wl_event_queue* m_queue;
    wl_registry* m_registry = nullptr;
    Globals m_globals;
    Stretch m_stretch = Stretch::Unavailable;
    wp_viewport* m_viewport = nullptr;  // where it is ours to make
    // Three: one shown, one on its way, one drawn into, as a compositor
    // releases a buffer once the next is shown.
    std::array<ShmBuffer, 3> m_buffers;
    ShmBuffer* m_locked = nullptr;
    ClientSize m_windowSize;  // when last locked
    ClientSize m_shownSize;   // of the buffer last shown
};

}  // namespace

PresenterOrWhyNot makeShmPresenter(SDL_Window* window) {
    const NativeWindow native = nativeWindowOf(window);
    if (native.server != NativeWindow::Server::Wayland) return failureOf<Why::NotAWaylandWindow>();
    auto presenter = std::make_unique<WaylandShmPresenter>(window, native.waylandDisplay, native.waylandSurface);
    if (std::optional<Failure> notStarted = presenter->start()) return *notStarted;
    return presenter;
}

}  // namespace win32::wayland
