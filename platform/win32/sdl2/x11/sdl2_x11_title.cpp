#include "sdl2_x11_title.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace win32 {

void setLegacyX11Title(SDL_Window* window, const std::string& utf8Title) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    char* text = const_cast<char*>(utf8Title.c_str());  // Xlib's lists are of non-const strings
    XTextProperty property;
    // STRING where the title is Latin-1, COMPOUND_TEXT where it is not.
    if (Xutf8TextListToTextProperty(info.info.x11.display, &text, 1, XStdICCTextStyle, &property) != Success) return;
    XSetWMName(info.info.x11.display, info.info.x11.window, &property);
    XSetWMIconName(info.info.x11.display, info.info.x11.window, &property);
    XFree(property.value);
}

}  // namespace win32
