// Which of SDL's video drivers the program starts with, and in which order:
// chosen in one place, from the environment and what is known of SDL's own
// faults.
#pragma once

#include <string>
#include <vector>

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
// answered at a place, SDL's own where one answered and SDL could not start.
struct NoDriverStarted {
    std::vector<std::string> silentPlaces;
    std::vector<std::string> reasons;
    // An attempt SDL failed, with SDL's reason.
    void failed(const VideoDriverAttempt& attempt, const std::string& sdlReason);
    std::string said() const;
};

// Whether SDL may be started on the driver: not on a Wayland compositor that
// does not answer (stopped, hung: SDL would wait for ever), nor on one that
// has no seat where this SDL would crash; why not goes into `notStarted`.
bool mayStart(const VideoDriverAttempt& attempt, NoDriverStarted& notStarted);

}  // namespace win32
