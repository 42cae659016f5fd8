/*
 * Opens a connection of its own, listens to the globals the compositor announces, and tells from
 * them whether it has a seat. The registry is asked for before the sync, and requests are handled
 * in order, so the sync's answer means the first announcements have all come. Both listeners write
 * into one Answer on askWaylandCompositor's stack, which outlives the proxies and the connection.
 */
#include "sdl2_wayland_seat.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstring>

#include "win32_platform.h"

namespace win32 {

namespace {

// `seat` left false means there is none only once `done` is true; before that the announcement may
// still be on its way.
struct Answer {
    bool seat = false;
    bool done = false;
};

const wl_registry_listener registryListener = {
    .global = [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
        if (std::strcmp(interface, wl_seat_interface.name) == 0) static_cast<Answer*>(data)->seat = true;
    },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

const wl_callback_listener doneListener = {
    .done = [](void* data, wl_callback*, uint32_t) { static_cast<Answer*>(data)->done = true; },
};

// wl_display_roundtrip, but giving up after `patience`: it would wait for a
// stopped compositor for ever.
bool roundtrip(wl_display* display, Answer& answer, std::chrono::milliseconds patience) {
    // Fixed once, before the loop, so that events other than the answer do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!answer.done) {
        if (wl_display_dispatch_pending(display) < 0) return false;
        // The dispatch may just have heard the answer, and a poll after it would wait for nothing.
        if (answer.done) break;
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0) return false;
        // EAGAIN is only a full socket: the requests stay buffered, and the next turn flushes
        // again.
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd connection = {wl_display_get_fd(display), POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&connection, 1, int(left.count())) : 0;
        if (ready <= 0 || closeSignalled()) {  // no answer in time, or interrupted by the user closing
            wl_display_cancel_read(display);
            return false;
        }
        // This only puts the events on their queues; the listeners run at the dispatch that opens
        // the next turn.
        if (wl_display_read_events(display) < 0) return false;
    }
    return true;
}

}  // namespace

WaylandCompositor askWaylandCompositor(std::chrono::milliseconds patience) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return WaylandCompositor::Silent;
    Answer answer;
    wl_registry* registry = wl_display_get_registry(display);
    wl_callback* done = wl_display_sync(display);
    bool answered = false;
    if (registry && done && wl_registry_add_listener(registry, &registryListener, &answer) == 0 &&
        wl_callback_add_listener(done, &doneListener, &answer) == 0)
        answered = roundtrip(display, answer, patience);
    // The proxies belong to the connection, so they go before it does.
    if (done) wl_callback_destroy(done);
    if (registry) wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered) return WaylandCompositor::Silent;
    return answer.seat ? WaylandCompositor::WithSeat : WaylandCompositor::WithoutSeat;
}

}  // namespace win32
