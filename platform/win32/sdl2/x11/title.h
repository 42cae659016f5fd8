// The title as window managers that read only the legacy WM_NAME see it.
#pragma once

#include <string>

struct SDL_Window;

namespace win32::x11 {

// NOTE: SDL 2.26 writes WM_NAME as Latin-1 text holding UTF-8 bytes, so a
// title beyond Latin-1 shows garbled wherever _NET_WM_NAME is not read. This
// writes it again as X's own compound text, as Xutf8SetWMProperties does.
// Nothing happens on other display servers.
void setLegacyTitle(SDL_Window* window, const std::string& utf8Title);

}  // namespace win32::x11
