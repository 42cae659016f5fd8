// Whether the X server the environment names answers, and what it says.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace win32::x11 {

// The connection the check made, held by the process that asked: an X
// server whose last client goes resets, and one that resets as SDL connects
// cuts SDL off. Held until SDL has connections of its own, then let go of
// in step with the server, so that its client slot is free again as this
// is destroyed.
class Connection {
public:
    Connection() = default;
    Connection(pid_t checker, int channel) : m_checker(checker), m_channel(channel) {}
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    bool held() const { return m_checker > 0; }

private:
    pid_t m_checker = 0;
    int m_channel = -1;
};

struct ServerAnswer {
    enum class Kind : int {
        Accepts,     // it took the connection, which `connection` holds: SDL may open its own
        Silent,      // nothing listens there, or it did not answer in time
        Refuses,     // it answered no, or went as it was asked: `reason` says so, naming the server by `place`, in its words and ours
        CannotAsk,   // the program could not even ask (no descriptor left, say): `reason` is the whole of it
    };
    Kind kind;
    std::string reason;
    Connection connection;
    bool randr = false;  // where it accepts: whether it has the RandR extension
    int screens = 0;     // where it accepts: how many screens it has
};

// Asks the X server at DISPLAY (called `place` in what it says) for the
// connections the program will hold at once, through xcb, as Xlib and SDL
// will (the same sockets, TCP fallback, cookies), and waits at most
// `patience` for its answer; a close signal ends the wait at once (Silent).
// Xlib asked the same would wait for ever for a server that accepts and
// never answers, and print a refusal's reason itself.
ServerAnswer askServer(const std::string& place, std::chrono::milliseconds patience);

}  // namespace win32::x11
