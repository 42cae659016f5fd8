// Whether EGL, which every SDL renderer on Wayland draws through, can start
// on the compositor's display.
#pragma once

#include <optional>

#include "win32_failures.h"

struct wl_display;

namespace win32::wayland {

// Why EGL cannot start on the display, through the library SDL would load;
// none where it starts.
// NOTE: without an EGL driver, SDL 2.32's SDL_CreateRenderer crashes on
// Wayland rather than failing as 2.26's did: EGL is asked first, by itself.
std::optional<Failure> whyEglCannotStart(wl_display* display);

}  // namespace win32::wayland
