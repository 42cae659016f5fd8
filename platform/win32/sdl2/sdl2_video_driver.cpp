#include "sdl2_video_driver.h"

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>

#include "wayland/seat.h"
#include "x11/server.h"
#include "win32_failures.h"

namespace win32 {

namespace {

// A compositor that has not answered in this long is taken as not there;
// an X server, which may be across a network, is given a little longer.
constexpr std::chrono::seconds waylandPatience{1}, x11Patience{3};

bool isWayland(const std::string& driver) { return SDL_strcasecmp(driver.c_str(), "wayland") == 0; }

// NOTE: SDL 2 before 2.32 counts as crashing on a Wayland compositor with
// no seat (a kiosk, a headless compositor): up to 2.28 at least it uses the
// seat's state without looking for it.
bool sdlCrashesWithoutASeat(std::string& version) {
    SDL_version linked;
    SDL_GetVersion(&linked);
    version = linkedSdlVersion();
    return SDL_VERSIONNUM(linked.major, linked.minor, linked.patch) < SDL_VERSIONNUM(2, 32, 0);
}

std::string waylandPlace() {
    const char* socket = SDL_getenv("WAYLAND_DISPLAY");
    return "WAYLAND_DISPLAY=" + std::string(socket && *socket ? socket : "wayland-0");
}

// Where the environment leads a driver, for the message should nothing
// answer there; nothing for drivers that need no display server.
std::string placeOf(const std::string& driver) {
    if (SDL_strcasecmp(driver.c_str(), "x11") == 0) {
        const char* x11 = SDL_getenv("DISPLAY");
        return x11 && *x11 ? std::string("DISPLAY=") + x11 : std::string();
    }
    if (!isWayland(driver)) return {};
    const char* handedOver = SDL_getenv("WAYLAND_SOCKET");
    return handedOver && *handedOver ? std::string("WAYLAND_SOCKET=") + handedOver : waylandPlace();
}

// The drivers the user named, "x11,wayland" say, each its own attempt.
VideoDriverChoice driversTheUserNamed(const std::string& named) {
    VideoDriverChoice choice;
    for (std::size_t start = 0; start <= named.size();) {
        const std::size_t end = std::min(named.find(',', start), named.size());
        if (end > start) {
            const std::string driver = named.substr(start, end - start);
            choice.attempts.push_back({driver, placeOf(driver)});
        }
        start = end + 1;
    }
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
    const char* handedOver = SDL_getenv("WAYLAND_SOCKET");  // a connection the compositor made for us
    const char* runtimeDir = SDL_getenv("XDG_RUNTIME_DIR");
    if (x11 && *x11) choice.attempts.push_back({"x11", std::string("DISPLAY=") + x11});
    // A socket name that is not a path is looked for in XDG_RUNTIME_DIR.
    if (handedOver && *handedOver)
        choice.attempts.push_back({"wayland", std::string("WAYLAND_SOCKET=") + handedOver});
    else if (wayland && *wayland && (wayland[0] == '/' || (runtimeDir && *runtimeDir)))
        choice.attempts.push_back({"wayland", waylandPlace()});
    if (choice.attempts.empty())
        choice.whyNone = wayland && *wayland ? wordsFor<Why::WaylandWithoutRuntimeDir>() : wordsFor<Why::NoDisplayNamed>();
    return choice;
}

// NOTE: Xlib waits for ever for an X server that took the connection and
// says nothing (stopped, hung, a tunnel whose far end is gone), deaf to close
// signals, and prints a refusal's reason itself: the server is asked first,
// with a bounded wait, and SDL opens its own connection only where it answered yes.
bool mayStartOnX11(const VideoDriverAttempt& attempt, NoDriverStarted& notStarted, x11::Connection& held) {
    x11::ServerAnswer answer = x11::askServer(attempt.place, x11Patience);
    switch (answer.kind) {
        case x11::ServerAnswer::Kind::Accepts:
            held = std::move(answer.connection);
            // Xlib says a missing extension itself, in a line of its own, as
            // SDL asks for RandR: SDL is told beforehand not to.
            // NOTE: through RandR, SDL lists every screen's outputs from
            // screen 0's on and opens a window on the first: on a server of
            // several screens, DISPLAY=:N.1 would show it on screen 0.
            // Without RandR, SDL's one display is the screen DISPLAY names.
            if (!answer.randr || answer.screens > 1) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
            return true;
        case x11::ServerAnswer::Kind::Silent: notStarted.silentPlaces.push_back(attempt.place); return false;
        case x11::ServerAnswer::Kind::Refuses:
            notStarted.reasons.push_back(answer.reason);
            return false;
        case x11::ServerAnswer::Kind::CannotAsk:
            notStarted.reasons.push_back(wordsFor<Why::CannotConnectToX>(attempt.place.c_str(), answer.reason.c_str()));
            return false;
    }
    return true;
}

// NOTE: a Wayland start takes some nine descriptors at once; short of them
// SDL 2.26 crashes or spins. A soft limit below this is raised as
// far as the hard one allows; a hard one below it is the reason said.
constexpr rlim_t descriptorsForWayland = 16;

bool enoughDescriptorsForWayland(NoDriverStarted& notStarted) {
    rlimit limit = {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= descriptorsForWayland) return true;
    if (limit.rlim_max >= descriptorsForWayland) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 1024);
        if (setrlimit(RLIMIT_NOFILE, &limit) == 0) return true;
    }
    notStarted.reasons.push_back(wordsFor<Why::TooFewDescriptors>(unsigned(limit.rlim_cur), unsigned(limit.rlim_cur),
                                                                  unsigned(descriptorsForWayland)));
    return false;
}

}  // namespace

VideoDriverChoice chooseVideoDrivers() {
    const char* named = SDL_getenv("SDL_VIDEODRIVER");
    return named && *named ? driversTheUserNamed(named) : driversFromEnvironment();
}

SdlStart howSdlMayStart(const VideoDriverAttempt& attempt, NoDriverStarted& notStarted, x11::Connection& held) {
    if (SDL_strcasecmp(attempt.driver.c_str(), "x11") == 0 && !attempt.place.empty())
        return mayStartOnX11(attempt, notStarted, held) ? SdlStart::AsItIs : SdlStart::No;
    if (!isWayland(attempt.driver)) return SdlStart::AsItIs;
    // NOTE: a connection handed over in WAYLAND_SOCKET can be used once, by
    // SDL; asking it anything first would spend it.
    const char* handedOver = SDL_getenv("WAYLAND_SOCKET");
    if (handedOver && *handedOver) return SdlStart::AsItIs;
    const std::string& place = attempt.place;
    // A socket's name that is not a path is looked for in XDG_RUNTIME_DIR:
    // without it there is nowhere to look, and libwayland would say so in a
    // line of its own.
    const char* socket = SDL_getenv("WAYLAND_DISPLAY");
    const char* runtimeDir = SDL_getenv("XDG_RUNTIME_DIR");
    if (!(socket && socket[0] == '/') && !(runtimeDir && *runtimeDir)) {
        notStarted.reasons.push_back(wordsFor<Why::NoRuntimeDirForSocket>(place.substr(place.find('=') + 1).c_str()));
        return SdlStart::No;
    }
    if (!enoughDescriptorsForWayland(notStarted)) return SdlStart::No;
    switch (wayland::askCompositor(waylandPatience)) {
        case wayland::Compositor::WithSeat: return SdlStart::AsItIs;
        case wayland::Compositor::Silent:
            notStarted.silentPlaces.push_back(place);
            return SdlStart::No;
        case wayland::Compositor::ClosedConnection:
            notStarted.reasons.push_back(wordsFor<Why::CompositorClosedConnection>(place.c_str()));
            return SdlStart::No;
        case wayland::Compositor::WithoutSeat: {
            std::string version;
            if (!sdlCrashesWithoutASeat(version)) return SdlStart::AsItIs;
            notStarted.reasons.push_back(wordsFor<Why::CompositorWithoutSeat>(place.c_str(), version.c_str()));
            return SdlStart::No;
        }
    }
    return SdlStart::AsItIs;
}

void NoDriverStarted::failed(const std::string& sdlReason) { reasons.push_back(sdlReason); }

std::string NoDriverStarted::said() const {
    std::string places;
    for (const std::string& place : silentPlaces) places += (places.empty() ? "" : " nor at ") + place;
    std::string text = places.empty() ? "" : wordsFor<Why::NoServerAnswers>(places.c_str());
    for (const std::string& reason : reasons) text += (text.empty() ? "" : ", and ") + reason;
    return text;
}

std::string linkedSdlVersion() {
    SDL_version linked;
    SDL_GetVersion(&linked);
    return std::to_string(linked.major) + "." + std::to_string(linked.minor) + "." + std::to_string(linked.patch);
}

}  // namespace win32
