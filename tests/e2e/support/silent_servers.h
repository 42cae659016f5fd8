// Servers that take connections and never say a word, for tests that
// require the program to give up on one, or never to reach one.
#pragma once

#include <chrono>
#include <string>

namespace e2e {

// A session bus at a unix path, an abstract unix name or a TCP port on
// loopback: a hung or stopped dbus-daemon. It tells whether anyone connected.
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

// An X display over TCP on loopback whose server takes every connection and
// never says a word: a stopped server, a tunnel whose far end is gone.
class SilentXServer {
public:
    SilentXServer();
    ~SilentXServer();
    SilentXServer(const SilentXServer&) = delete;
    SilentXServer& operator=(const SilentXServer&) = delete;
    // "127.0.0.1:N"; empty where no port could be had.
    const std::string& display() const { return m_display; }
    // The next connection a client made, for the test to answer or watch;
    // -1 where none came within `patience`.
    int accept(std::chrono::milliseconds patience);

private:
    int m_fd = -1;
    std::string m_display;
};

}  // namespace e2e
