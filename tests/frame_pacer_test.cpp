// Present's wait for the retrace with whatever rate a display driver reports.
#include <gtest/gtest.h>

#include <limits>

#include "d3d9_frame_pacer.h"

namespace {

// A rate beyond any display's once made the period 0 ns and the wait divide by it.
TEST(FramePacer, RatesNoDisplayCanHaveAreSurvived) {
    d3d9::FramePacer pacer;
    for (const int hz : {1'000'000'001, std::numeric_limits<int>::max(), 0, -1, 60, 1001})
        pacer.waitForRetrace(hz);
}

}  // namespace
