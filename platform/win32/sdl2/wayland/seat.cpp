#include "wayland/seat.h"

#include <poll.h>
#include <wayland-client.h>

#include <cstring>

#include "wayland/roundtrip.h"

namespace win32::wayland {

namespace {

struct Offered {
    bool seat = false, frames = false;
};

const wl_registry_listener registryListener = {
    .global = [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
        auto* offered = static_cast<Offered*>(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0) offered->seat = true;
        if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) offered->frames = true;
    },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

}  // namespace

CompositorAnswer askCompositor(std::chrono::milliseconds patience) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return {Compositor::Silent};
    Offered offered;
    wl_registry* registry = wl_display_get_registry(display);
    const bool answered = registry && wl_registry_add_listener(registry, &registryListener, &offered) == 0 &&
                          roundtripWithin(display, nullptr, patience);
    // libwayland keeps no error where a write found the connection gone (EPIPE).
    pollfd end = {wl_display_get_fd(display), POLLRDHUP, 0};
    const bool closed = !answered && (wl_display_get_error(display) != 0 ||
                                      (poll(&end, 1, 0) > 0 && (end.revents & (POLLRDHUP | POLLHUP | POLLERR))));
    if (registry) wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (closed) return {Compositor::ClosedConnection};
    if (!answered) return {Compositor::Silent};
    return {offered.seat ? Compositor::WithSeat : Compositor::WithoutSeat, offered.frames};
}

}  // namespace win32::wayland
