#include "sdl2_x11_window_watch.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include "win32_platform.h"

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

// NOTE: Xlib's own words for a server that died or reset under the program
// are two lines of its own ("XIO: fatal IO error 104 ... after 5 requests")
// and exit(1); the program says it in its one line, then ends the same way.
// Nothing may be asked of the display from here: it is gone.
int onLostConnection(Display* display) {
    sayLine<Why::LostXServer>(DisplayString(display));
    _exit(1);
}

}  // namespace

void watchX11Windows(Display* display) {
    if (!display || previousHandler) return;
    XSync(display, False);  // errors of earlier requests go where they went
    previousHandler = XSetErrorHandler(onXError);
    XSetIOErrorHandler(onLostConnection);
}

void watchX11Window(unsigned long window) { watched.insert(window); }

void noteX11Event(const XEvent& event) {
    if (event.type == DestroyNotify && watched.count(event.xdestroywindow.window))
        destroyed.insert(event.xdestroywindow.window);
}

bool x11WindowDestroyed(unsigned long window) { return destroyed.count(window) != 0; }

}  // namespace win32
