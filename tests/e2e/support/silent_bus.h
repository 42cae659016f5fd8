// A session bus that takes connections and never says a word, for tests
// that require the program never to reach one.
#pragma once

#include <string>

namespace e2e {

// At a unix path, an abstract unix name or a TCP port on loopback: a hung
// or stopped dbus-daemon. It tells whether anyone connected.
class SilentBus {
public:
    enum class Kind { Path, Abstract, Tcp };
    explicit SilentBus(Kind kind);
    ~SilentBus();
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;
    bool listening() const { return m_listening; }
    const std::string& address() const { return m_address; }
    const std::string& path() const { return m_path; }
    // A connection waits to be taken, whether or not its client is still there.
    bool connectedTo() const;

private:
    int m_fd = -1;
    std::string m_path, m_address;
    bool m_listening = false, m_removeAtEnd = false;
};

}  // namespace e2e
