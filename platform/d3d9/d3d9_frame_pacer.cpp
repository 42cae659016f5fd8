#include "d3d9_frame_pacer.h"

#include <thread>

namespace d3d9 {

namespace {

// Displays refresh somewhere in here; a rate outside it is a driver's
// nonsense (a nanosecond period would divide by zero below).
constexpr int fastestDisplayHz = 1000, fallbackHz = 60;

}  // namespace

std::optional<FramePacer::Clock::time_point> FramePacer::takeRetrace(int hz, Clock::time_point now) {
    if (hz <= 0) return std::nullopt;
    if (hz > fastestDisplayHz) hz = fallbackHz;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / hz;
    if (!m_started) {
        m_started = true;
        m_origin = m_lastRetrace = now;
    }
    Clock::time_point next = m_origin + ((now - m_origin) / period + 1) * period;
    if (next <= m_lastRetrace) next = m_lastRetrace + period;
    m_lastRetrace = next;
    return next;
}

void FramePacer::waitForRetrace(int hz) {
    if (const auto retrace = takeRetrace(hz, Clock::now())) std::this_thread::sleep_until(*retrace);
}

}  // namespace d3d9
