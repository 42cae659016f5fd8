// The scale an X11 desktop names for its programs: how many device pixels a
// logical pixel of the program's window takes.
#pragma once

typedef struct _XDisplay Display;

namespace win32::x11 {

// NOTE: X11 has no scale of its own. A scaled desktop (GNOME or KDE at 200 %
// on X11) names its DPI as Xft.dpi in the resource database, the root
// window's RESOURCE_MANAGER, which Qt divides by 96 to scale its windows and
// GTK reads for its text: 192 is 2, 144 is 1.5. No setting, or a DPI of 96
// or less, is 1: a window is never made smaller than its size. At most 8.
double desktopScaleOf(const char* resources);

// The scale of the desktop `display` was opened on, as its resource
// database stood then.
double desktopScaleOf(Display* display);

}  // namespace win32::x11
