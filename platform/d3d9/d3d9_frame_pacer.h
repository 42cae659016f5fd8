// Present's wait for the display's vertical retrace.
#pragma once

#include <chrono>
#include <optional>

namespace d3d9 {

// Lets at most one present through per refresh of a display at `hz`: each
// present sleeps until the next retrace that no earlier present has taken.
// The retraces are a fixed grid in time, as on a real display, whose spacing
// follows the rate asked for at each present (a display switched to another
// mode). A rate of 0 or less means no display to wait for; one beyond any
// display's is taken as a common 60 Hz.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    void waitForRetrace(int hz);
    // The retrace a present made at `now` waits for, taken by it; none where
    // there is no display to wait for.
    std::optional<Clock::time_point> takeRetrace(int hz, Clock::time_point now);

private:
    bool m_started = false;
    Clock::time_point m_origin;
    Clock::time_point m_lastRetrace;
};

}  // namespace d3d9
