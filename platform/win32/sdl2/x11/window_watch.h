// Windows of ours that another X client destroyed: a taskbar's or a script's
// close (xdotool windowclose, xkill -id) that goes around the window manager.
#pragma once

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace win32::x11 {

// NOTE: from here on, a lost X connection ends the program with 1 and one
// line of its own, not Xlib's two. Only the program's own process says it:
// SDL's message box on X11 is a fork, which ends silently.
void sayLostConnections();

// NOTE: Xlib's own answer to a request about a window that is gone is a
// six-line BadWindow report and exit(1). From here on, errors about windows
// this watch knows say that the window is gone, and the program takes it as
// closed; every other error still goes where it went.
void watchWindows(Display* display);
void watchWindow(unsigned long window);
// An X event SDL passed on (SDL_SYSWMEVENT): a DestroyNotify says it too.
void noteEvent(const XEvent& event);
// Whether the window was destroyed by someone else since it was watched.
bool windowDestroyed(unsigned long window);

}  // namespace win32::x11
