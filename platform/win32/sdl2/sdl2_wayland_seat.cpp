/*
 * Connects briefly to the Wayland compositor, notes whether a wl_seat is among the globals it
 * announces, and disconnects.
 */
#include "sdl2_wayland_seat.h"

#include <wayland-client.h>

#include <cstring>

namespace win32 {

std::optional<bool> waylandCompositorHasSeat() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return std::nullopt;
    bool hasSeat = false;
    static const wl_registry_listener listener = {
        .global = [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
            if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
        },
        .global_remove = [](void*, wl_registry*, uint32_t) {},
    };
    wl_registry* registry = wl_display_get_registry(display);
    std::optional<bool> answer;
    // The announcements reach the listener during the roundtrip; if that fails, `answer` stays
    // empty rather than false, which would mean a compositor without a seat.
    if (registry && wl_registry_add_listener(registry, &listener, &hasSeat) == 0 &&
        wl_display_roundtrip(display) >= 0)
        answer = hasSeat;
    // The registry belongs to the connection, so it goes first.
    if (registry) wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answer;
}

}  // namespace win32
