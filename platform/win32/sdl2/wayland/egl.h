// Whether EGL, which every SDL renderer on Wayland draws through, can start
// on the compositor's display.
#pragma once

#include <optional>

#include "win32_failures.h"

struct wl_display;

namespace win32::wayland {

// NOTE: where EGL has no driver (a minimal system without Mesa's, or
// libglvnd given none), SDL 2.32's SDL_CreateRenderer crashes on Wayland
// rather than failing as 2.26's did. EGL is asked first, by itself, through
// the library SDL would load; none where it starts, the reason where it
// cannot.
std::optional<Failure> whyEglCannotStart(wl_display* display);

}  // namespace win32::wayland
