// While SDL starts on Wayland: its driver, the first window made and shown.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "sdl2_fault_handlers.h"

namespace win32::wayland {

// NOTE: SDL 2.26 crashes or spins for ever where its connection is lost as
// it starts. While this lives, once the compositor has hung up or libwayland
// has given up on the connection, a fault or a start not come on within a
// second ends the program with its one line and 1. A fault on a working
// connection is left as it is, but inside SDL's own start (SDL_Init), where
// SDL 2.32 crashes on a cursor theme it could not load (memory refused):
// that too ends with a line and 1.
class StartGuard {
public:
    StartGuard();
    ~StartGuard();
    StartGuard(const StartGuard&) = delete;
    StartGuard& operator=(const StartGuard&) = delete;
    // Whether the compositor has hung up SDL's connection, or libwayland has
    // given up on it.
    bool connectionLost() const;
    // Says the line and ends the program with 1, nothing more tried.
    [[noreturn]] void endForTheLostCompositor() const;
    // While SDL_Init runs, and no longer.
    void sdlStarting(bool starting);

private:
    void watch();

    std::string m_displayName;  // WAYLAND_DISPLAY's, for the line
    std::string m_handedOver;  // the descriptor given to SDL in WAYLAND_SOCKET
    std::atomic<bool> m_stop{false};
    std::optional<FaultsHandled> m_faults;
    std::thread m_watcher;
};

}  // namespace win32::wayland
