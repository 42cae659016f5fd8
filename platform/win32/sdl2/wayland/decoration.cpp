/*
 * Draws a title bar and three borders around an SDL window on Wayland, as four subsurfaces of the
 * window's own surface, where the compositor announces no decoration manager. start gathers the
 * globals on a private event queue and makes the pieces; Decoration::around hands out the frame
 * only if that succeeds. From then on closeAsked does the regular work: it dispatches the queue,
 * compares the window's present look with the one last drawn, redraws what differs and reports the
 * pointer's answer. Pixel buffers stay in a list until the compositor releases them.
 */
#include "wayland/decoration.h"

#include <SDL.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <optional>
#include <utility>

#include "sdl2_native_window.h"
#include "viewporter-client-protocol.h"
#include "wayland/bitmap_font.h"
#include "wayland/decoration_layout.h"
#include "wayland/decoration_painter.h"
#include "wayland/decoration_pointer.h"
#include "wayland/output_scale.h"
#include "wayland/pixel_format.h"
#include "wayland/registry.h"
#include "wayland/roundtrip.h"
#include "wayland/shm_buffer.h"
#include "xdg-shell-client-protocol.h"

namespace win32::wayland {

namespace {

constexpr std::chrono::seconds compositorPatience{1};
// Pixels are written as whole 32-bit words, so the format follows the machine's byte order.
constexpr std::uint32_t pixelFormat = shmFormatFor(std::endian::native);

// Filled by the listeners while start waits; a null pointer, or a seat name of 0, means the
// compositor has not offered it.
struct Globals {
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
    std::uint32_t seatName = 0, seatVersion = 0;  // the first seat's, bound with its pointer
    wp_viewporter* viewporter = nullptr;
    bool compositorDrawsFrames = false;
    // Already true for a format that needs no announcing, which spares start its second roundtrip.
    bool offersPixelFormat = everyCompositorOffers(pixelFormat);
};

template <typename Proxy>
Proxy* bind(wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t offered, uint32_t wanted) {
    // Binding above the offered version is a protocol error, so the lower one counts: offered 6
    // and wanted 3 binds 3, offered 2 binds 2.
    return static_cast<Proxy*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

const wl_shm_listener formatListener = {
    .format = [](void* data, wl_shm*, uint32_t format) {
        if (format == pixelFormat) static_cast<Globals*>(data)->offersPixelFormat = true;
    },
};

const wl_registry_listener registryListener = {
    .global =
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
            auto& g = *static_cast<Globals*>(data);
            const auto is = [interface](const wl_interface& known) { return std::strcmp(interface, known.name) == 0; };
            // Its presence is all that matters here; the manager is never bound, so its name is
            // enough.
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) g.compositorDrawsFrames = true;
            // The first global of a kind is kept; a second one matches no branch and is passed
            // over, so no proxy is overwritten and leaked.
            if (!g.compositor && is(wl_compositor_interface))
                g.compositor = bind<wl_compositor>(registry, name, wl_compositor_interface, version, 3);
            else if (!g.subcompositor && is(wl_subcompositor_interface))
                g.subcompositor = bind<wl_subcompositor>(registry, name, wl_subcompositor_interface, version, 1);
            else if (!g.seatName && is(wl_seat_interface))
                g.seatName = name, g.seatVersion = version;
            else if (!g.viewporter && is(wp_viewporter_interface))
                g.viewporter = bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
            else if (!g.shm && is(wl_shm_interface)) {
                g.shm = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
                // Added before control returns to the dispatcher, so the format events that answer
                // the bind find their listener.
                if (g.shm) wl_shm_add_listener(g.shm, &formatListener, &g);
            }
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

// A picture of one piece, with the compositor until it lets it go.
struct PieceBuffer {
    ShmPixels memory;
    // Set by the listener and acted on in sweepReleased, so the buffer is not destroyed within its
    // own event.
    bool released = false;
};

const wl_buffer_listener releaseListener = {
    .release = [](void* data, wl_buffer*) { static_cast<PieceBuffer*>(data)->released = true; },
};

struct Piece {
    wl_surface* surface = nullptr;
    wl_subsurface* subsurface = nullptr;
    wp_viewport* viewport = nullptr;
    // Empty while the piece is hidden, which placeOf takes as not there.
    DecorationRect place;  // as last drawn
};

// What the frame shows; drawn again whenever it differs from what was.
struct Look {
    TitleBarLook bar;
    bool shown = false;
    // The borders are the same where all but the pointer is.
    bool bordersAsIn(const Look& other) const {
        return shown == other.shown && bar.shape.width == other.bar.shape.width &&
               bar.shape.height == other.bar.shape.height && bar.shape.maximized == other.bar.shape.maximized &&
               bar.scale == other.bar.scale && bar.active == other.bar.active;
    }
    // The title is left out, as it is set at construction and does not change after.
    bool operator==(const Look& other) const { return bordersAsIn(other) && bar.pointedAt == other.bar.pointedAt; }
};

class WaylandDecoration final : public Decoration {
public:
    // The window, display and surface are borrowed and must outlive this object: the destructor
    // still sends requests on the display.
    WaylandDecoration(SDL_Window* window, wl_display* display, wl_surface* surface, const std::string& utf8Title)
        : m_window(window), m_display(display), m_surface(surface), m_queue(wl_display_create_queue(display)),
          m_title(charactersOf(utf8Title)) {}

    ~WaylandDecoration() override {
        // The pointer goes first, since its callback looks into m_pieces. Below, what hangs on a
        // surface goes before the surface, and the queue goes last, after the proxies whose events
        // it carries.
        m_pointer.reset();
        for (Piece& piece : m_pieces) {
            if (piece.viewport) wp_viewport_destroy(piece.viewport);
            if (piece.subsurface) wl_subsurface_destroy(piece.subsurface);
            if (piece.surface) wl_surface_destroy(piece.surface);
        }
        for (PieceBuffer& buffer : m_buffers) drop(buffer.memory);
        if (m_globals.viewporter) wp_viewporter_destroy(m_globals.viewporter);
        if (m_globals.shm) wl_shm_destroy(m_globals.shm);
        if (m_globals.subcompositor) wl_subcompositor_destroy(m_globals.subcompositor);
        if (m_globals.compositor) wl_compositor_destroy(m_globals.compositor);
        if (m_registry) wl_registry_destroy(m_registry);
        // The destroy requests wait in the client's buffer until they are flushed.
        wl_display_flush(m_display);
        if (m_queue) wl_event_queue_destroy(m_queue);
    }
    // The registry's listener holds the address of m_globals and the pointer's callback holds
    // `this`, so a copy would leave them with the old object.
    WaylandDecoration(const WaylandDecoration&) = delete;
    WaylandDecoration& operator=(const WaylandDecoration&) = delete;

    // What the compositor offers, asked on a queue of ours: SDL's stays SDL's.
    bool start() {
        // Proxies made from this registry inherit its queue, so their events are handled only when
        // this class dispatches it.
        m_registry = registryOn(m_display, m_queue);
        if (!m_registry || wl_registry_add_listener(m_registry, &registryListener, &m_globals) != 0 ||
            !roundtripWithin(m_display, m_queue, compositorPatience))
            return false;
        // The compositor can draw the frame itself; a second one would double it.
        if (m_globals.compositorDrawsFrames) return false;
        if (!m_globals.compositor || !m_globals.subcompositor || !m_globals.shm) return false;
        // The formats come once the compositor has seen the bind.
        if (!m_globals.offersPixelFormat && !roundtripWithin(m_display, m_queue, compositorPatience)) return false;
        if (!m_globals.offersPixelFormat) return false;
        // A failure midway may simply return: the destructor checks each proxy for null and
        // destroys those already made.
        for (Piece& piece : m_pieces) {
            piece.surface = wl_compositor_create_surface(m_globals.compositor);
            if (!piece.surface) return false;
            piece.subsurface = wl_subcompositor_get_subsurface(m_globals.subcompositor, piece.surface, m_surface);
            if (!piece.subsurface) return false;
            // Drawn when the frame changes, not with each of the window's pictures.
            wl_subsurface_set_desync(piece.subsurface);
            if (m_globals.viewporter) piece.viewport = wp_viewporter_get_viewport(m_globals.viewporter, piece.surface);
        }
        // Without a seat the frame is still drawn, but closeAsked has no pointer to ask and
        // answers false. The seat is bound through m_registry, which is therefore kept.
        if (m_globals.seatName)
            m_pointer.emplace(m_window, m_registry, m_globals.seatName, m_globals.seatVersion, m_globals.compositor,
                              m_globals.shm, [this](wl_surface* surface) { return placeOf(surface); });
        return true;
    }

    // More than a question: redrawing and the handling of release events happen here, so it has to
    // be called regularly, even by a caller with no interest in the answer.
    bool closeAsked() override {
        // Handles events already queued and does not read the connection or wait. Below zero the
        // connection has failed, and nothing more is drawn.
        if (wl_display_dispatch_queue_pending(m_display, m_queue) < 0) return false;
        // A look that could not be drawn (memory to share refused) is tried
        // again once the window changes, not every turn.
        const Look now = lookNow();
        // draw runs before the assignment, so within it m_drawn is still the earlier look, against
        // which it decides whether the borders need drawing.
        if (!(now == m_drawn) && !(now == m_notDrawn)) (draw(now) ? m_drawn : m_notDrawn) = now;
        // The shape last drawn, not the present one, so that the pointer is matched with what is
        // on screen.
        if (m_pointer) m_pointer->frameIs(m_drawn.bar.shape);
        return m_pointer && m_pointer->closeAsked();
    }

    // Turns false once the window has another surface than the one the pieces were attached to.
    bool around(SDL_Window* window) const override { return nativeWindowOf(window).waylandSurface == m_surface; }

private:
    Look lookNow() const {
        const Uint32 flags = SDL_GetWindowFlags(m_window);
        Look look;
        look.shown = !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN));
        SDL_GetWindowSize(m_window, &look.bar.shape.width, &look.bar.shape.height);
        look.bar.shape.maximized = flags & SDL_WINDOW_MAXIMIZED;
        // A scale of 1.5 stays 1.5 with a viewport, becomes 2 with a buffer scale, and 1 with
        // neither.
        const double scale = outputScaleOf(m_window);
        // Without a viewport, a surface's pixels are a whole number of
        // logical ones, and without a buffer scale, one.
        look.bar.scale = m_globals.viewporter ? scale : takesBufferScale(m_pieces[0].surface) ? std::ceil(scale) : 1;
        look.bar.active = flags & SDL_WINDOW_INPUT_FOCUS;
        look.bar.pointedAt = m_pointer ? m_pointer->pointedAt() : DecorationPart::None;
        look.bar.title = m_title;
        return look;
    }

    // False where a piece could not be drawn.
    bool draw(const Look& look) {
        // Buffers let go since the last drawing are freed here, before new ones are made.
        sweepReleased();
        const NativeWindow native = nativeWindowOf(m_window);
        const DecorationPieces places = piecesAround(look.bar.shape);
        // The same order as m_pieces, the bar at index 0: a redraw of the bar alone and the choice
        // of painter below both rest on it.
        const std::array<DecorationRect, 4> wanted = {places.top, places.left, places.right, places.bottom};
        bool drawn = true;
        // The pointer moving over the bar's buttons changes the bar alone.
        const std::size_t pieces = look.bordersAsIn(m_drawn) ? 1 : m_pieces.size();
        for (std::size_t i = 0; i < pieces; ++i) {
            Piece& piece = m_pieces[i];
            const DecorationRect place = look.shown ? wanted[i] : DecorationRect{};
            if (place.empty()) {
                // Attaching no buffer hides the surface once committed.
                wl_surface_attach(piece.surface, nullptr, 0, 0);
                wl_surface_commit(piece.surface);
                piece.place = place;
                continue;
            }
            // At a scale of 1.5 a piece 800 wide gets 1200 pixels.
            const int width = int(std::lround(place.width * look.bar.scale));
            const int height = int(std::lround(place.height * look.bar.scale));
            // A fresh buffer for each drawing, as the compositor may still be reading the one
            // before.
            PieceBuffer* buffer = newBuffer(width, height);
            if (!buffer) {
                // The other pieces are still drawn; the false returned makes closeAsked note the
                // look as not drawn.
                drawn = false;
                continue;
            }
            std::uint32_t* pixels = buffer->memory.pixels;
            if (i == 0)
                paintTitleBar(pixels, width, height, width, look.bar);
            else
                std::fill_n(pixels, std::size_t(width) * std::size_t(height),
                            look.bar.active ? activeBarColor : inactiveBarColor);
            // The place is the parent's state: it moves with the window's next picture.
            wl_subsurface_set_position(piece.subsurface, place.x, place.y);
            if (piece.viewport) {
                // Brings the pixels back to the logical size: 1200 pixels shown 800 wide.
                wp_viewport_set_destination(piece.viewport, place.width, place.height);
            } else if (takesBufferScale(piece.surface)) {
                // The cast loses nothing: without a viewport lookNow has rounded the scale up to a
                // whole number.
                wl_surface_set_buffer_scale(piece.surface, int(look.bar.scale));
            }
            wl_surface_attach(piece.surface, buffer->memory.buffer, 0, 0);
            // The buffer is new, so the whole surface counts as changed; the compositor clips the
            // oversized rectangle.
            wl_surface_damage(piece.surface, 0, 0, INT32_MAX, INT32_MAX);
            wl_surface_commit(piece.surface);
            piece.place = place;
        }
        // NOTE: the window is the client area: where the compositor puts it,
        // maximises it or tiles it, the frame lies outside. Without this it
        // would count the frame in, and a maximised window's bottom would go
        // past the screen by the bar's height.
        if (pieces == m_pieces.size() && native.xdgSurface && look.shown)
            xdg_surface_set_window_geometry(native.xdgSurface, 0, 0, look.bar.shape.width, look.bar.shape.height);
        wl_display_flush(m_display);
        return drawn;
    }

    PieceBuffer* newBuffer(int width, int height) {
        Failable<ShmPixels> made = makeShmPixels(m_globals.shm, width, height, pixelFormat);
        if (made.failed()) return nullptr;
        // Into the list first, then the listener: the listener is given the address of the kept
        // element, not of a temporary.
        PieceBuffer& kept = m_buffers.emplace_back(PieceBuffer{made.value(), false});
        wl_buffer_add_listener(kept.memory.buffer, &releaseListener, &kept);
        return &kept;
    }

    void sweepReleased() {
        for (auto it = m_buffers.begin(); it != m_buffers.end();) {
            if (!it->released) {
                ++it;
                continue;
            }
            drop(it->memory);
            it = m_buffers.erase(it);
        }
    }

    // Tells the pointer where the surface it is over lies, relative to the window's; nothing for a
    // surface that is not ours or a piece that is hidden.
    std::optional<DecorationRect> placeOf(wl_surface* surface) const {
        for (const Piece& piece : m_pieces)
            if (piece.surface == surface && !piece.place.empty()) return piece.place;
        return std::nullopt;
    }

    SDL_Window* m_window;
    wl_display* m_display;  // SDL's
    wl_surface* m_surface;  // SDL's, the window's own
    wl_event_queue* m_queue;
    std::u32string m_title;
    wl_registry* m_registry = nullptr;
    Globals m_globals;
    std::array<Piece, 4> m_pieces;  // the bar, then the left, right and bottom borders
    std::list<PieceBuffer> m_buffers;  // where the listeners find them, whatever is added
    // Each holds a whole look, so a failed one is remembered without losing the last that
    // succeeded.
    Look m_drawn, m_notDrawn;
    std::optional<DecorationPointer> m_pointer;  // where the compositor has a seat
};

}  // namespace

std::unique_ptr<Decoration> Decoration::around(SDL_Window* window, const std::string& utf8Title) {
    const NativeWindow native = nativeWindowOf(window);
    if (native.server != NativeWindow::Server::Wayland || !native.waylandSurface) return nullptr;
    auto decoration = std::make_unique<WaylandDecoration>(window, native.waylandDisplay, native.waylandSurface, utf8Title);
    // On failure the half-made frame is destroyed here, and the caller gets null, just as for a
    // window that is not on Wayland.
    if (!decoration->start()) return nullptr;
    return decoration;
}

}  // namespace win32::wayland
