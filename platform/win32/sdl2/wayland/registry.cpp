/*
 * Asks for the registry through a wrapper of the display already set on the queue, so that its
 * events cannot reach the default queue first.
 */
#include "wayland/registry.h"

#include <wayland-client.h>

namespace win32::wayland {

wl_registry* registryOn(wl_display* display, wl_event_queue* queue) {
    auto* asking = queue ? static_cast<wl_display*>(wl_proxy_create_wrapper(display)) : nullptr;
    if (!asking) return nullptr;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(asking), queue);
    wl_registry* registry = wl_display_get_registry(asking);
    wl_proxy_wrapper_destroy(asking);
    return registry;
}

}  // namespace win32::wayland
