#include "sdl2_x11_window_watch.h"

#include <X11/Xlib.h>

#include <set>

namespace win32 {

namespace {

// One X connection, SDL's, and the windows made on it: a few ids at most.
std::set<unsigned long> watched, destroyed;
XErrorHandler previousHandler = nullptr;

int onXError(Display* display, XErrorEvent* error) {
    const bool aboutAWindowOfOurs = (error->error_code == BadWindow || error->error_code == BadDrawable) &&
                                    watched.count(error->resourceid) != 0;
    if (aboutAWindowOfOurs) {
        destroyed.insert(error->resourceid);
        return 0;
    }
    return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

void watchX11Windows(Display* display) {
    if (!display || previousHandler) return;
    XSync(display, False);  // errors of earlier requests go where they went
    previousHandler = XSetErrorHandler(onXError);
}

void watchX11Window(unsigned long window) { watched.insert(window); }

void noteX11Event(const XEvent& event) {
    if (event.type == DestroyNotify && watched.count(event.xdestroywindow.window))
        destroyed.insert(event.xdestroywindow.window);
}

bool x11WindowDestroyed(unsigned long window) { return destroyed.count(window) != 0; }

}  // namespace win32
