// Whether the X server the environment names answers, and what it says.
#pragma once

#include <chrono>
#include <string>

namespace win32 {

struct X11ServerAnswer {
    enum class Kind {
        Accepts,  // it took the connection: SDL may open its own
        Silent,   // nothing listens there, or it did not answer in time
        Refuses,  // it answered no: `reason` says so after the server's place, in its words and ours
    };
    Kind kind;
    std::string reason;
};

// Asks the X server at DISPLAY for a connection, with the authorisation
// Xlib would send, and waits at most `patience` for its answer; a close
// signal ends the wait at once (Silent). Xlib asked the same would wait for
// ever for a server that accepts and never answers, and print a refusal's
// reason itself.
X11ServerAnswer askX11Server(std::chrono::milliseconds patience);

}  // namespace win32
