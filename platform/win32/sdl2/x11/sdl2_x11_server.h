// Whether the X server the environment names answers, and what it says.
#pragma once

#include <chrono>
#include <string>

struct xcb_connection_t;

namespace win32 {

// A connection the check made and keeps: an X server whose last client
// goes resets, and one that resets as SDL connects cuts SDL off. Held
// until SDL has a connection of its own.
class X11Connection {
public:
    X11Connection() = default;
    explicit X11Connection(xcb_connection_t* connection) : m_connection(connection) {}
    ~X11Connection();
    X11Connection(X11Connection&& other) noexcept;
    X11Connection& operator=(X11Connection&& other) noexcept;
    bool held() const { return m_connection != nullptr; }

private:
    xcb_connection_t* m_connection = nullptr;
};

struct X11ServerAnswer {
    enum class Kind {
        Accepts,     // it took the connection, which `connection` holds: SDL may open its own
        Silent,      // nothing listens there, or it did not answer in time
        Refuses,     // it answered no: `reason` says so, naming the server by `place`, in its words and ours
        CannotAsk,   // the program could not even ask (no descriptor left, say): `reason` is the whole of it
    };
    Kind kind;
    std::string reason;
    X11Connection connection;
    bool randr = false;  // where it accepts: whether it has the RandR extension
    int screens = 0;     // where it accepts: how many screens it has
};

// Asks the X server at DISPLAY (called `place` in what it says) for a
// connection through xcb, as Xlib and
// SDL will (the same sockets, TCP fallback, cookies), and waits at most
// `patience` for its answer; a close signal ends the wait at once (Silent).
// Xlib asked the same would wait for ever for a server that accepts and
// never answers, and print a refusal's reason itself.
X11ServerAnswer askX11Server(const std::string& place, std::chrono::milliseconds patience);

}  // namespace win32
