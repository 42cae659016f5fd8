#include "sdl2_video_driver.h"

#include <SDL.h>

#include <algorithm>

#include "sdl2_wayland_seat.h"

namespace win32 {

namespace {

// NOTE: SDL 2 releases up to 2.28 at least crash as they start on a Wayland
// compositor that offers no seat (a kiosk with no keyboard or pointer, a
// headless compositor): they use the seat's state without looking for it.
// The fix came to SDL 2 in 2024, in the 2.30 series or 2.32; every release
// before 2.32 counts as affected, to be safe. Such a compositor is no driver
// to try; `why` says so for the message.
bool sdlWouldCrashOnWayland(std::string& why) {
    SDL_version version;
    SDL_GetVersion(&version);
    if (SDL_VERSIONNUM(version.major, version.minor, version.patch) >= SDL_VERSIONNUM(2, 32, 0)) return false;
    if (waylandCompositorHasSeat().value_or(true)) return false;  // none that answers: SDL says so itself
    const char* socket = SDL_getenv("WAYLAND_DISPLAY");
    why = "the Wayland compositor at WAYLAND_DISPLAY=" + std::string(socket && *socket ? socket : "wayland-0") +
          " has no seat, which SDL " + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
          std::to_string(version.patch) + " cannot start without";
    return true;
}

// A list of SDL's drivers, "x11,wayland" say, without the Wayland one.
std::string withoutWayland(const std::string& drivers) {
    std::string kept;
    for (std::size_t start = 0; start <= drivers.size();) {
        const std::size_t end = std::min(drivers.find(',', start), drivers.size());
        const std::string driver = drivers.substr(start, end - start);
        if (!driver.empty() && SDL_strcasecmp(driver.c_str(), "wayland") != 0)
            kept += (kept.empty() ? "" : ",") + driver;
        start = end + 1;
    }
    return kept;
}

// A driver the user names is theirs to have, offscreen ones included, bar
// one that would crash.
VideoDriverChoice driversTheUserNamed(const std::string& requested) {
    VideoDriverChoice choice;
    const std::string drivers = withoutWayland(requested);
    if (drivers == requested || !sdlWouldCrashOnWayland(choice.passedOver)) return choice;
    if (drivers.empty()) choice.whyNone = choice.passedOver;
    choice.drivers = drivers;
    return choice;
}

// The display servers the environment leads to, in SDL's own order of
// preference. Naming them spares probing the others: SDL would fall back to
// drivers that draw nowhere, and libwayland, probed without
// XDG_RUNTIME_DIR, prints a line of its own before ours.
VideoDriverChoice driversFromEnvironment() {
    VideoDriverChoice choice;
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const char* runtimeDir = SDL_getenv("XDG_RUNTIME_DIR");
    if (x11 && *x11) {
        choice.drivers = "x11";
        choice.places = std::string("DISPLAY=") + x11;
    }
    // A socket name that is not a path is looked for in XDG_RUNTIME_DIR.
    const bool findable = wayland && *wayland && (wayland[0] == '/' || (runtimeDir && *runtimeDir));
    if (findable && !sdlWouldCrashOnWayland(choice.passedOver)) {
        choice.drivers += choice.drivers.empty() ? "wayland" : ",wayland";
        choice.places += (choice.places.empty() ? "WAYLAND_DISPLAY=" : " nor at WAYLAND_DISPLAY=") + std::string(wayland);
    }
    if (!choice.drivers.empty()) return choice;
    if (!choice.passedOver.empty()) choice.whyNone = choice.passedOver;
    else choice.whyNone = wayland && *wayland ? "WAYLAND_DISPLAY is set but XDG_RUNTIME_DIR is not"
                                              : "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return choice;
}

}  // namespace

std::string VideoDriverChoice::whyNoneAnswered(const char* sdlReason) const {
    std::string why = places.empty() ? std::string(sdlReason) : "no display server answers at " + places;
    if (!passedOver.empty()) why += ", and " + passedOver;
    return why;
}

VideoDriverChoice chooseVideoDrivers() {
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    return requested && *requested ? driversTheUserNamed(requested) : driversFromEnvironment();
}

}  // namespace win32
