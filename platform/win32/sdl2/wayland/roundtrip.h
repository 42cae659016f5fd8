// A round trip to a Wayland compositor that gives up.
#pragma once

#include <chrono>

struct wl_display;
struct wl_event_queue;

namespace win32::wayland {

// wl_display_roundtrip_queue, but false after `patience`, or at a close
// signal, without an answer: it would wait for a stopped compositor for ever.
// `queue` null is the display's default queue.
bool roundtripWithin(wl_display* display, wl_event_queue* queue, std::chrono::milliseconds patience);

}  // namespace win32::wayland
