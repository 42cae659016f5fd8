#include "x11/window_watch.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include "win32_platform.h"

namespace win32::x11 {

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

pid_t programProcess = 0;

// Nothing may be asked of the display from here: it is gone.
int onLostConnection(Display* display) {
    if (getpid() == programProcess) endWithFailure(failureOf<Why::LostXServer>(DisplayString(display)));
    _exit(1);
}

}  // namespace

void sayLostConnections() {
    programProcess = getpid();
    XSetIOErrorHandler(onLostConnection);
}

void watchWindows(Display* display) {
    if (!display || previousHandler) return;
    XSync(display, False);  // errors of earlier requests go where they went
    previousHandler = XSetErrorHandler(onXError);
}

void watchWindow(unsigned long window) { watched.insert(window); }

void noteEvent(const XEvent& event) {
    if (event.type == DestroyNotify && watched.count(event.xdestroywindow.window))
        destroyed.insert(event.xdestroywindow.window);
}

bool windowDestroyed(unsigned long window) { return destroyed.count(window) != 0; }

}  // namespace win32::x11
