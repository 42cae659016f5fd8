// While SDL starts on Wayland: its driver, the first window made and shown.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace win32 {

// NOTE: SDL 2.26 does not survive a compositor that drops its connection
// while it starts: it crashes in its own clean-up or in libdecor's, or waits
// for the first configure in a loop that spins on the dead connection for
// ever. While armed, the compositor's end of SDL's connection is watched:
// once it has hung up, a fault, or a start that has not come on within a
// second, ends the program with its one line and 1. A fault with the
// connection still up is the fault it is.
class WaylandStartGuard {
public:
    WaylandStartGuard();
    ~WaylandStartGuard();
    WaylandStartGuard(const WaylandStartGuard&) = delete;
    WaylandStartGuard& operator=(const WaylandStartGuard&) = delete;
    // Whether the compositor has hung up SDL's connection.
    bool compositorHungUp() const;
    // Says the line and ends the program with 1, nothing more tried.
    [[noreturn]] void endForTheLostCompositor() const;

private:
    void watch();

    std::string m_handedOver;  // the descriptor given to SDL in WAYLAND_SOCKET
    std::atomic<bool> m_stop{false};
    std::thread m_watcher;
};

}  // namespace win32
