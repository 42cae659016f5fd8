// The scale an X11 desktop names in its resource database, as GTK and Qt
// read it: Xft.dpi over 96.
#include <gtest/gtest.h>

#include "x11/scale.h"

namespace {

TEST(X11DesktopScale, IsXftDpiOver96AndNeverShrinksAWindow) {
    const struct {
        const char* resources;
        double scale;
    } cases[] = {
        {"Xft.dpi:\t192\n", 2},
        {"Xft.dpi:\t144\n", 1.5},
        {"Xft.antialias:\t1\nXft.hinting:\t1\nXft.dpi: 120\nXcursor.size: 24\n", 1.25},
        {"Xft.dpi:\t96\n", 1},
        {"Xft.dpi:\t72\n", 1},            // a small DPI is for text, not windows
        {"*dpi:\t192\n", 2},               // as the resource manager matches names
        {"Xft.dpi:\t192.0\n", 2},
        {"Xft.dpi:\tlarge\n", 1},
        {"Xft.dpi:\t-192\n", 1},
        {"Xft.dpi:\t100000\n", 8},
        {"Xcursor.size:\t48\n", 1},
        {"", 1},
        {nullptr, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::x11::desktopScaleOf(c.resources), c.scale) << (c.resources ? c.resources : "no resources");
}

}  // namespace
