// How many of its output's own pixels a window's logical pixel is.
#pragma once

struct SDL_Window;

namespace win32::wayland {

// The output SDL has the window on, its own pixels over its logical ones;
// 1 where SDL cannot tell. A window moved to another output follows it the
// next time it is asked.
double outputScaleOf(SDL_Window* window);

}  // namespace win32::wayland
