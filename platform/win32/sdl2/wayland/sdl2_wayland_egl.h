// Whether EGL, which every SDL renderer on Wayland draws through, can start
// on the compositor's display.
#pragma once

#include <string>

struct wl_display;

namespace win32 {

// NOTE: where EGL has no driver (a minimal system without Mesa's, or
// libglvnd given none), SDL 2.32's SDL_CreateRenderer crashes on Wayland
// rather than failing as 2.26's did. EGL is asked first, by itself, through
// the library SDL would load; false, with the reason in `why`, where it
// cannot start there.
bool eglStartsOnWayland(wl_display* display, std::string& why);

}  // namespace win32
