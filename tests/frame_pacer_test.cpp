// Present's wait for the retrace with whatever rate a display driver reports.
#include <gtest/gtest.h>

#include <limits>

#include "d3d9_frame_pacer.h"

namespace {

using d3d9::FramePacer;
using namespace std::chrono_literals;

// The spacing of the retraces two presents made at the same moment take:
// none where there is nothing to wait for.
std::optional<FramePacer::Clock::duration> spacing(int hz) {
    FramePacer pacer;
    const FramePacer::Clock::time_point now{1s};
    const auto first = pacer.takeRetrace(hz, now), second = pacer.takeRetrace(hz, now);
    if (!first || !second) return std::nullopt;
    return *second - *first;
}

// A rate beyond any display's once made the period 0 ns and the wait divide
// by it; now it paces as a common display does, and no rate means no wait.
TEST(FramePacer, RatesNoDisplayCanHaveAreTakenAsSixtyOrNoWait) {
    const auto sixtieth = std::chrono::duration_cast<FramePacer::Clock::duration>(1s) / 60;
    const struct {
        int hz;
        std::optional<FramePacer::Clock::duration> spacing;
    } cases[] = {
        {1'000'000'001, sixtieth}, {std::numeric_limits<int>::max(), sixtieth}, {1001, sixtieth},
        {60, sixtieth},           {0, std::nullopt},                           {-1, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(spacing(c.hz), c.spacing) << c.hz << " Hz";
}

// A display switched to another mode while the program runs: the next
// retraces come at the new rate's pace, neither sooner than one already
// taken nor at the old pace.
TEST(FramePacer, FollowsAChangeOfRate) {
    using Duration = FramePacer::Clock::duration;
    const auto period = [](int hz) { return std::chrono::duration_cast<Duration>(1s) / hz; };
    FramePacer pacer;
    const FramePacer::Clock::time_point start{1s};
    const auto at60 = pacer.takeRetrace(60, start);
    const auto at144 = pacer.takeRetrace(144, start), next144 = pacer.takeRetrace(144, start);
    ASSERT_TRUE(at60 && at144 && next144);
    EXPECT_GT(*at144, *at60);
    EXPECT_EQ(*next144 - *at144, period(144));
    const auto at30 = pacer.takeRetrace(30, *next144), next30 = pacer.takeRetrace(30, *next144);
    ASSERT_TRUE(at30 && next30);
    EXPECT_GT(*at30, *next144);
    EXPECT_LE(*at30 - *next144, period(30));
    EXPECT_EQ(*next30 - *at30, period(30));
}

}  // namespace
