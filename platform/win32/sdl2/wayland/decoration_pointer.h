// The pointer over the window's frame, where the program draws the frame:
// SDL hears only its own surface's pointer, so the frame has one of its
// own, on the frame's queue, and turns what the person does there into the
// shell's requests (move, resize, the window menu) and the buttons' work
// (minimise, maximise or restore, close).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "wayland/decoration_layout.h"

struct SDL_Window;
struct wl_compositor;
struct wl_cursor;
struct wl_cursor_theme;
struct wl_pointer;
struct wl_pointer_listener;
struct wl_registry;
struct wl_seat;
struct wl_seat_listener;
struct wl_shm;
struct wl_surface;

namespace win32::wayland {

// Whether a surface takes a buffer scale (wl_surface 3 on).
bool takesBufferScale(wl_surface* surface);

class DecorationPointer {
public:
    // Where the frame's piece on a surface lies, from the client area's top
    // left; none for a surface that is not the frame's.
    using PlaceOf = std::function<std::optional<DecorationRect>(wl_surface*)>;

    // The seat `seatName` names on `registry`, bound here, so that its
    // pointer is heard from the start.
    DecorationPointer(SDL_Window* window, wl_registry* registry, std::uint32_t seatName, std::uint32_t seatVersion,
                      wl_compositor* compositor, wl_shm* shm, PlaceOf placeOf);
    ~DecorationPointer();
    DecorationPointer(const DecorationPointer&) = delete;
    DecorationPointer& operator=(const DecorationPointer&) = delete;

    // The frame's shape as it is drawn now: which part lies where.
    void frameIs(DecorationShape shape) { m_shape = shape; }
    DecorationPart pointedAt() const { return m_pointedAt; }
    // Whether the close button was clicked since the last call.
    bool closeAsked();

private:
    void heardCapabilities(std::uint32_t capabilities);
    void heardEnter(std::uint32_t serial, wl_surface* surface, double x, double y);
    void heardLeave(wl_surface* surface);
    void heardMotion(double x, double y);
    void heardButton(std::uint32_t serial, std::uint32_t time, std::uint32_t button, std::uint32_t state);
    void act(DecorationPart part);
    void showCursor(const char* name);
    void letGoOfThePointer();

    static DecorationPointer& of(void* data) { return *static_cast<DecorationPointer*>(data); }
    static const ::wl_seat_listener seatListener;
    static const ::wl_pointer_listener pointerListener;

    SDL_Window* m_window;
    wl_seat* m_seat = nullptr;
    wl_compositor* m_compositor;
    wl_shm* m_shm;
    PlaceOf m_placeOf;
    DecorationShape m_shape;
    wl_pointer* m_pointer = nullptr;
    wl_surface* m_over = nullptr;  // the frame's surface the pointer is over
    std::uint32_t m_enterSerial = 0;
    double m_x = 0, m_y = 0;  // from the client area's top left
    DecorationPart m_pointedAt = DecorationPart::None, m_pressed = DecorationPart::None;
    std::optional<std::uint32_t> m_lastTitlePress;  // its time, for a double click
    bool m_closeAsked = false;
    wl_cursor_theme* m_cursors = nullptr;
    int m_cursorScale = 0;
    wl_surface* m_cursorSurface = nullptr;
    const wl_cursor* m_cursorShown = nullptr;
};

}  // namespace win32::wayland
