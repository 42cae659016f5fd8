// The compositor's globals, heard on a queue of the caller's: SDL's own
// queue stays SDL's, and so does what its pump dispatches.
#pragma once

struct wl_display;
struct wl_event_queue;
struct wl_registry;

namespace win32::wayland {

// None where `queue` is none, or the request cannot be made.
wl_registry* registryOn(wl_display* display, wl_event_queue* queue);

}  // namespace win32::wayland
