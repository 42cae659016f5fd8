// Which of SDL's video drivers the program starts with: chosen in one place,
// from the environment and what is known of SDL's own faults.
#pragma once

#include <string>

namespace win32 {

struct VideoDriverChoice {
    // For SDL_HINT_VIDEODRIVER, "x11,wayland" say; empty where the user's own
    // SDL_VIDEODRIVER stands as it is.
    std::string drivers;
    // Why nothing can be tried at all; empty where something can.
    std::string whyNone;
    // Where the display servers were looked for ("DISPLAY=:0"), for the
    // message when none answers; empty where the user named the drivers.
    std::string places;
    // A compositor passed over because SDL would crash on it, and why.
    std::string passedOver;

    // The reason to give when SDL starts on none of the drivers, with SDL's own.
    std::string whyNoneAnswered(const char* sdlReason) const;
};

VideoDriverChoice chooseVideoDrivers();

}  // namespace win32
