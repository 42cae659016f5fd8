// Which of SDL's video drivers the program starts with, and in which order:
// chosen in one place, from the environment and what is known of SDL's own
// faults.
#pragma once

#include <string>
#include <vector>

#include "x11/server.h"

namespace win32 {

struct VideoDriverAttempt {
    std::string driver;  // "x11", "wayland", or whatever the user named
    std::string place;   // where the environment leads it ("DISPLAY=:0"); empty for drivers that need no server
};

struct VideoDriverChoice {
    std::vector<VideoDriverAttempt> attempts;  // each started on its own, in this order
    std::string whyNone;                       // where there is nothing to attempt at all
};

VideoDriverChoice chooseVideoDrivers();

// Why the attempts came to nothing, in words: the program's where no server
// answered at a place (its own check decides that, never SDL's wording),
// SDL's own where one answered and SDL could not start all the same.
struct NoDriverStarted {
    std::vector<std::string> silentPlaces;
    std::vector<std::string> reasons;
    // An attempt SDL failed, with SDL's reason.
    void failed(const std::string& sdlReason);
    std::string said() const;
};

enum class SdlStart { No, AsItIs };

// Whether SDL may be started on the driver: not on an X server or Wayland
// compositor that does not answer (stopped, hung: SDL would wait for ever)
// or refuses, nor on a compositor that has no seat where this SDL would
// crash; why not goes into `notStarted`. An X server's answer comes on a
// connection `held` keeps, to be let go once SDL has its own.
SdlStart howSdlMayStart(const VideoDriverAttempt& attempt, NoDriverStarted& notStarted, x11::Connection& held);

// The SDL the program runs with, as "2.26.5".
std::string linkedSdlVersion();

}  // namespace win32
