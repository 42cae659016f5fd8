// A display mode's refresh rate from its timings, as RandR gives them.
#include <gtest/gtest.h>

#include "x11/refresh.h"

namespace {

// Checks refresh rates in whole hertz: the dot clock over hTotal times vTotal, doubled when
// interlaced, halved when double-scanned, and 0 without a clock or hTotal.
TEST(RefreshRate, FromAModesTimings) {
    const struct {
        const char* mode;
        unsigned long dotClock;
        unsigned hTotal, vTotal;
        bool interlaced, doubleScan;
        int hz;
    } cases[] = {
        {"1920x1080 at 60 (CEA)", 148500000, 2200, 1125, false, false, 60},
        {"1920x1080 at 144", 325080000, 2000, 1129, false, false, 144},
        {"1920x1080 at 30", 74250000, 2200, 1125, false, false, 30},
        {"1920x1080i at 60 fields", 74250000, 2200, 1125, true, false, 60},
        {"each of 449 lines scanned twice", 25175000, 800, 449, false, true, 35},
        {"Xvfb's, without a clock", 0, 0, 0, false, false, 0},
        {"a clock without timings", 148500000, 0, 1125, false, false, 0},
    };
    // The 144 row needs rounding to nearest: 325080000 / (2000 x 1129) is 143.97, which truncation
    // would make 143. Double scan: 25175000 / (800 x 449) is 70.09, halved to 35.
    for (const auto& c : cases)
        EXPECT_EQ(win32::x11::refreshRateOf(c.dotClock, c.hTotal, c.vTotal, c.interlaced, c.doubleScan), c.hz)
            << c.mode;
}

}  // namespace
