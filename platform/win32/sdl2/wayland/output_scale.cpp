#include "wayland/output_scale.h"

#include <SDL.h>

#include <algorithm>

namespace win32::wayland {

namespace {

// Past any screen made: an output's word is not taken beyond it.
constexpr double largestScale = 8;

}  // namespace

// NOTE: SDL lists a scaled output's own mode first, before its logical
// desktop, where the compositor has a viewporter. A client that bound the
// outputs itself would be named in the surface's enter and leave events,
// which SDL's handlers take as theirs.
double outputScaleOf(SDL_Window* window) {
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_DisplayMode own, logical;
    if (display < 0 || SDL_GetDisplayMode(display, 0, &own) != 0 || SDL_GetDesktopDisplayMode(display, &logical) != 0 ||
        logical.w <= 0)
        return 1;
    return std::clamp(double(own.w) / logical.w, 1.0, largestScale);
}

}  // namespace win32::wayland
