/*
 * Asks a connection of its own for the compositor's globals, and sorts the outcome into a seat, no
 * seat, silence or a closed connection. The listener sets a flag while roundtripWithin dispatches
 * the default queue, and the flag counts only where the round trip was answered.
 */
#include "wayland/seat.h"

#include <poll.h>
#include <wayland-client.h>

#include <cstring>

#include "wayland/roundtrip.h"

namespace win32::wayland {

namespace {


const wl_registry_listener registryListener = {
    .global = [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
        if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
    },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

}  // namespace

Compositor askCompositor(std::chrono::milliseconds patience) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return Compositor::Silent;
    bool offersSeat = false;
    wl_registry* registry = wl_display_get_registry(display);
    const bool answered = registry && wl_registry_add_listener(registry, &registryListener, &offersSeat) == 0 &&
                          roundtripWithin(display, nullptr, patience);
    // libwayland keeps no error where a write found the connection gone (EPIPE).
    pollfd end = {wl_display_get_fd(display), POLLRDHUP, 0};
    // Looked at before the disconnect, which frees the display and closes its descriptor. The poll
    // has a timeout of 0, so it adds nothing to `patience`; a stopped compositor that still holds
    // its end leaves this false, and is Silent.
    const bool closed = !answered && (wl_display_get_error(display) != 0 ||
                                      (poll(&end, 1, 0) > 0 && (end.revents & (POLLRDHUP | POLLHUP | POLLERR))));
    if (registry) wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (closed) return Compositor::ClosedConnection;
    if (!answered) return Compositor::Silent;
    return offersSeat ? Compositor::WithSeat : Compositor::WithoutSeat;
}

}  // namespace win32::wayland
