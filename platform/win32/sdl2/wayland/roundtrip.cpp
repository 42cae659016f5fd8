/*
 * Sends a sync request and works the connection until its callback fires, time runs out, the
 * connection fails or a close is signalled. roundtripWithin makes the request and owns the
 * callback, answered runs the waiting, and doneListener sets the flag they share. Only the given
 * queue is dispatched: events read for another one stay there for its owner.
 */
#include "wayland/roundtrip.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>

#include "win32_platform.h"

namespace win32::wayland {

namespace {

const wl_callback_listener doneListener = {
    .done = [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; },
};

int dispatchPending(wl_display* display, wl_event_queue* queue) {
    return queue ? wl_display_dispatch_queue_pending(display, queue) : wl_display_dispatch_pending(display);
}

int prepareRead(wl_display* display, wl_event_queue* queue) {
    return queue ? wl_display_prepare_read_queue(display, queue) : wl_display_prepare_read(display);
}

bool answered(wl_display* display, wl_event_queue* queue, const bool& done, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done) {
        if (dispatchPending(display, queue) < 0) return false;
        if (done) break;
        // A read can be prepared only while the queue is empty, so what is on it is dispatched
        // until it is. Once prepared, the read has to be made or cancelled on each way out, or
        // other threads reading the display would wait for this one.
        while (prepareRead(display, queue) != 0)
            if (dispatchPending(display, queue) < 0) return false;
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd connection = {wl_display_get_fd(display), POLLIN, 0};
        // Time run out never reaches poll, which takes a negative timeout as no limit; with 1000
        // ms of patience and 300 gone, it waits 700 at most.
        const int ready = left.count() > 0 ? poll(&connection, 1, int(left.count())) : 0;
        if (ready <= 0 || closeSignalled()) {  // no answer in time, or interrupted by the user closing
            wl_display_cancel_read(display);
            return false;
        }
        if (wl_display_read_events(display) < 0) return false;
    }
    return true;
}

}  // namespace

bool roundtripWithin(wl_display* display, wl_event_queue* queue, std::chrono::milliseconds patience) {
    // The answer comes on the queue the request was made from.
    auto* asking = queue ? static_cast<wl_display*>(wl_proxy_create_wrapper(display)) : display;
    if (!asking) return false;
    if (queue) wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(asking), queue);
    wl_callback* callback = wl_display_sync(asking);
    if (queue) wl_proxy_wrapper_destroy(asking);
    bool done = false;
    const bool ok = callback && wl_callback_add_listener(callback, &doneListener, &done) == 0 &&
                    answered(display, queue, done, patience);
    // Destroyed without an answer too, so that a late one cannot write to `done` after this call
    // has returned.
    if (callback) wl_callback_destroy(callback);
    return ok;
}

}  // namespace win32::wayland
