// The D-Bus session bus, which SDL asks for optional services (the screen
// saver, input methods) as it starts, and which the program needs nothing of.
#pragma once

#include <chrono>

namespace win32 {

// NOTE: libdbus waits for ever (poll with no time limit) on a session bus
// that took the connection and never answers (a hung or stopped
// dbus-daemon), inside SDL_Init; and where no bus runs it forks to autolaunch
// one. Before SDL starts, the bus the environment names is asked to begin
// authenticating, within `patience`; where it does not answer, or none is
// named or found, SDL is told there is none, and goes on without it.
void leaveOutASessionBusThatDoesNotAnswer(std::chrono::milliseconds patience);

}  // namespace win32
