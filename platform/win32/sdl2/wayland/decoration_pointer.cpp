/*
 * Follows the seat's pointer over the frame's surfaces and turns it into a pointed part, a cursor
 * and requests. The static listeners get the object as their data: an enter on one of the frame's
 * surfaces sets m_over, a motion works out m_pointedAt and the cursor, and a button acts on that
 * part, as its event carries no position. Moving, resizing and the menu go to the compositor with
 * the event's serial, minimising and maximising to SDL, and a close waits as a flag for
 * closeAsked. frameIs must follow each change of shape, or parts are sought where they no longer
 * lie.
 */
#include "wayland/decoration_pointer.h"

#include <SDL.h>
#include <linux/input-event-codes.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "sdl2_native_window.h"
#include "wayland/output_scale.h"
#include "xdg-shell-client-protocol.h"

namespace win32::wayland {

namespace {

// Two presses on the bar this close together are a double click.
constexpr std::uint32_t doubleClickMs = 400;
constexpr int cursorSize = 24;  // logical pixels, where XCURSOR_SIZE says none

}  // namespace

// To be asked before wl_surface_set_buffer_scale: a request the surface's version lacks is a
// protocol error, which ends the whole connection.
bool takesBufferScale(wl_surface* surface) {
    return wl_surface_get_version(surface) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION;
}

const wl_seat_listener DecorationPointer::seatListener = {
    .capabilities = [](void* data, wl_seat*, uint32_t capabilities) { of(data).heardCapabilities(capabilities); },
    .name = [](void*, wl_seat*, const char*) {},
};

// NOTE: the events past version 3 differ from one libwayland to the next;
// the seat is bound at 3 at most, and they are left null.
const wl_pointer_listener DecorationPointer::pointerListener = [] {
    wl_pointer_listener listener{};
    listener.enter = [](void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        of(data).heardEnter(serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
    };
    listener.leave = [](void* data, wl_pointer*, uint32_t, wl_surface* surface) { of(data).heardLeave(surface); };
    listener.motion = [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
        of(data).heardMotion(wl_fixed_to_double(x), wl_fixed_to_double(y));
    };
    listener.button = [](void* data, wl_pointer*, uint32_t serial, uint32_t time, uint32_t button, uint32_t state) {
        of(data).heardButton(serial, time, button, state);
    };
    // Scrolling does nothing on the frame, but the entry has to be there: libwayland aborts on an
    // event whose listener is null.
    listener.axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {};
    return listener;
}();

DecorationPointer::DecorationPointer(SDL_Window* window, wl_registry* registry, std::uint32_t seatName,
                                     std::uint32_t seatVersion, wl_compositor* compositor, wl_shm* shm,
                                     PlaceOf placeOf)
    : m_window(window), m_compositor(compositor), m_shm(shm), m_placeOf(std::move(placeOf)) {
    m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, seatName, &wl_seat_interface, std::min(seatVersion, 3u)));
    // libwayland keeps this address for the events, so the object must stay where it is while the
    // seat lives.
    if (m_seat) wl_seat_add_listener(m_seat, &seatListener, this);
}

DecorationPointer::~DecorationPointer() {
    // The cursor's surface goes before the theme whose buffer it shows, and the pointer before the
    // seat it came from.
    if (m_cursorSurface) wl_surface_destroy(m_cursorSurface);
    if (m_cursors) wl_cursor_theme_destroy(m_cursors);
    letGoOfThePointer();
    if (m_seat) wl_seat_destroy(m_seat);
}

bool DecorationPointer::closeAsked() { return std::exchange(m_closeAsked, false); }

void DecorationPointer::heardCapabilities(std::uint32_t capabilities) {
    const bool hasPointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (hasPointer && !m_pointer) {
        m_pointer = wl_seat_get_pointer(m_seat);
        if (m_pointer) wl_pointer_add_listener(m_pointer, &pointerListener, this);
    } else if (!hasPointer) {
        letGoOfThePointer();
    }
}

void DecorationPointer::letGoOfThePointer() {
    if (!m_pointer) return;
    if (wl_pointer_get_version(m_pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(m_pointer);
    else
        wl_pointer_destroy(m_pointer);
    m_pointer = nullptr;
    // With the pointer gone no leave will come to clear these.
    m_over = nullptr;
    m_pointedAt = m_pressed = DecorationPart::None;
}

void DecorationPointer::heardEnter(std::uint32_t serial, wl_surface* surface, double x, double y) {
    m_over = surface && m_placeOf(surface) ? surface : nullptr;
    if (!m_over) return;
    m_enterSerial = serial;
    m_cursorShown = nullptr;  // the compositor's, or another client's, until set again
    // The enter brings a position of its own, and no motion need follow it.
    heardMotion(x, y);
}

void DecorationPointer::heardLeave(wl_surface* surface) {
    if (!m_over || m_over != surface) return;
    m_over = nullptr;
    m_pointedAt = m_pressed = DecorationPart::None;
}

// The piece's place is asked anew at each motion: a piece moves under a
// pointer that stays on it as the window is maximised or resized.
void DecorationPointer::heardMotion(double x, double y) {
    const std::optional<DecorationRect> place = m_over ? m_placeOf(m_over) : std::nullopt;
    if (!place) return;
    // Events count from the surface's own corner: 2 on the right border of a window 800 wide
    // becomes 802.
    m_x = place->x + x;
    m_y = place->y + y;
    m_pointedAt = partAt(m_shape, m_x, m_y);
    showCursor(cursorNameOver(m_pointedAt));
}

void DecorationPointer::heardButton(std::uint32_t serial, std::uint32_t time, std::uint32_t button,
                                    std::uint32_t state) {
    if (!m_over) return;
    const NativeWindow native = nativeWindowOf(m_window);
    if (!native.xdgToplevel) return;
    const DecorationPart part = m_pointedAt;
    const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
    if (button == BTN_RIGHT && pressed && part == DecorationPart::Title) {
        xdg_toplevel_show_window_menu(native.xdgToplevel, m_seat, serial, int(m_x), int(m_y));
        return;
    }
    if (button != BTN_LEFT) return;
    if (!pressed) {
        // A button acts where it is let go of over it, as on any desktop.
        if (part == m_pressed) act(part);
        m_pressed = DecorationPart::None;
        return;
    }
    m_pressed = part;
    if (part == DecorationPart::Title) {
        // The times are unsigned milliseconds that wrap around, and the difference holds across
        // the wrap: a press at 4294967200 and one at 100 are 196 apart, a double click.
        const bool doubleClick = m_lastTitlePress && time - *m_lastTitlePress < doubleClickMs;
        m_lastTitlePress = time;
        if (doubleClick) {
            // Forgotten, so that a third quick press starts a new pair instead of switching the
            // window back.
            m_lastTitlePress.reset();
            act(DecorationPart::Maximize);
        } else {
            xdg_toplevel_move(native.xdgToplevel, m_seat, serial);
        }
    } else if (const std::uint32_t edge = resizeEdgeOf(part)) {
        xdg_toplevel_resize(native.xdgToplevel, m_seat, serial, edge);
    }
}

// Also reached for the title and the borders, when let go of where they were pressed; they have
// nothing to do here.
void DecorationPointer::act(DecorationPart part) {
    switch (part) {
        case DecorationPart::Close: m_closeAsked = true; break;
        case DecorationPart::Minimize: SDL_MinimizeWindow(m_window); break;
        case DecorationPart::Maximize:
            if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED)
                SDL_RestoreWindow(m_window);
            else
                SDL_MaximizeWindow(m_window);
            break;
        default: break;
    }
}

// The theme's cursor at the output's scale; the compositor's own, whatever
// it is, where the theme has none of that name (libwayland-cursor falls
// back on a few of its own where no theme can be read).
void DecorationPointer::showCursor(const char* name) {
    if (!m_pointer) return;
    // A buffer's scale is a whole number, so an output at 1.5 gets the theme loaded for 2: a
    // cursor of 24 comes as 48 pixels.
    const int scale = int(std::ceil(outputScaleOf(m_window)));
    if (!m_cursors || m_cursorScale != scale) {
        if (m_cursors) wl_cursor_theme_destroy(m_cursors);
        const char* size = std::getenv("XCURSOR_SIZE");
        const int logical = size && std::atoi(size) > 0 ? std::atoi(size) : cursorSize;
        m_cursors = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), logical * scale, m_shm);
        m_cursorScale = scale;
        // It pointed into the theme destroyed above.
        m_cursorShown = nullptr;
    }
    if (!m_cursorSurface) m_cursorSurface = wl_compositor_create_surface(m_compositor);
    wl_cursor* cursor = m_cursors ? wl_cursor_theme_get_cursor(m_cursors, name) : nullptr;
    // Each motion on the frame comes through here, so a cursor already shown is not sent again.
    if (!cursor || cursor->image_count == 0 || !m_cursorSurface || cursor == m_cursorShown) return;
    // The first image alone: an animated cursor stands still.
    wl_cursor_image* image = cursor->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer) return;
    // The hotspot is given in the surface's logical pixels, the image's in its own: 10 at scale 2
    // becomes 5.
    wl_pointer_set_cursor(m_pointer, m_enterSerial, m_cursorSurface, int(image->hotspot_x) / scale,
                          int(image->hotspot_y) / scale);
    if (takesBufferScale(m_cursorSurface)) wl_surface_set_buffer_scale(m_cursorSurface, scale);
    wl_surface_attach(m_cursorSurface, buffer, 0, 0);
    wl_surface_damage(m_cursorSurface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(m_cursorSurface);
    // Noted last, so that a cursor that could not be shown is tried again at the next motion.
    m_cursorShown = cursor;
}

}  // namespace win32::wayland
