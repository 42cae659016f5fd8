// The window's own icon, as the Windows executable carries it.
#pragma once

struct SDL_Window;

namespace win32 {

// NOTE: a Windows window with no icon of its class shows the executable's
// first icon; an X11 or Wayland window shows none of its own unless it is
// given one (_NET_WM_ICON): window managers fall back to a generic picture.
// The same icon file the executable carries is built into the program.
void setWindowIcon(SDL_Window* window);

}  // namespace win32
