/*
 * Turns the Xft.dpi entry of an X resource string into a window scale, the display overload only
 * fetching that string.
 */
#include "x11/scale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace win32::x11 {

namespace {
constexpr double baseDpi = 96, largestScale = 8;
}

double desktopScaleOf(const char* resources) {
    if (!resources) return 1;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database) return 1;
    char* type = nullptr;
    XrmValue value = {};
    double dpi = 0;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        char* end = nullptr;
        dpi = std::strtod(value.addr, &end);
        // A NaN would pass through the clamp below unchanged.
        if (end == value.addr || !std::isfinite(dpi)) dpi = 0;
    }
    // Destroyed only now, since value.addr points into the database.
    XrmDestroyDatabase(database);
    // Unset, 0 / 96 is raised to 1; 960 / 96 = 10 is cut to 8.
    return std::clamp(dpi / baseDpi, 1.0, largestScale);
}

double desktopScaleOf(Display* display) { return display ? desktopScaleOf(XResourceManagerString(display)) : 1; }

}  // namespace win32::x11
