#include "x11/title.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "sdl2_native_window.h"

namespace win32::x11 {

void setLegacyTitle(SDL_Window* window, const std::string& utf8Title) {
    const NativeWindow native = nativeWindowOf(window);
    if (native.server != NativeWindow::Server::X11) return;
    char* text = const_cast<char*>(utf8Title.c_str());  // Xlib's lists are of non-const strings
    XTextProperty property;
    // STRING where the title is Latin-1, COMPOUND_TEXT where it is not.
    if (Xutf8TextListToTextProperty(native.x11Display, &text, 1, XStdICCTextStyle, &property) != Success) return;
    XSetWMName(native.x11Display, native.x11Window, &property);
    XSetWMIconName(native.x11Display, native.x11Window, &property);
    XFree(property.value);
}

}  // namespace win32::x11
