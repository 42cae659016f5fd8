// Present's wait for the display's vertical retrace.
#pragma once

#include <chrono>

namespace d3d9 {

// Lets at most one present through per refresh of a display at `hz`: each
// present sleeps until the next retrace that no earlier present has taken.
// The retraces are a fixed grid in time, as on a real display. A rate of 0
// or less means no display to wait for; one beyond any display's is taken as
// a common 60 Hz.
class FramePacer {
public:
    void waitForRetrace(int hz);

private:
    using Clock = std::chrono::steady_clock;
    bool m_started = false;
    Clock::time_point m_origin;
    Clock::time_point m_lastRetrace;
};

}  // namespace d3d9
