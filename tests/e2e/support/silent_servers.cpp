/*
 * Listening sockets stand in here for a session bus and an X server that have gone quiet. Each
 * constructor binds and listens and records the address a client should use; the kernel then
 * completes connections into the backlog without any code here running. SilentBus leaves them
 * there and merely polls for one, while SilentXServer can hand a waiting connection to the test.
 * Construction doesn't throw on a socket error, so callers look at listening() or for an empty
 * display() first.
 */
#include "silent_servers.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>

namespace e2e {

namespace {

// A socket listening on an ephemeral TCP port of the IPv4 loopback, and
// the port; -1 where none could be had.
int listenOnLoopback(int& port) {
    // The port stays 0 in the zeroed address, so bind has the kernel pick a free one, and
    // getsockname reads back which. Close-on-exec keeps the listener out of programs the test
    // starts.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

SilentBus::SilentBus(Kind kind) {
    m_path = std::filesystem::temp_directory_path() / ("vorlan-bus-" + std::to_string(getpid()));
    // Bind refuses a path that already exists, such as one left by an earlier process with the
    // same id.
    std::filesystem::remove(m_path);
    if (kind == Kind::Tcp) {
        int port = 0;
        m_fd = listenOnLoopback(port);
        m_listening = m_fd >= 0;
        m_address = "tcp:host=127.0.0.1,port=" + std::to_string(port);
        return;
    }
    const bool abstract = kind == Kind::Abstract;
    m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a zero byte, which the zeroed address already holds, so the
    // name is copied in one byte later.
    std::memcpy(address.sun_path + (abstract ? 1 : 0), m_path.data(), m_path.size());
    // For an abstract socket every byte within the length belongs to the name, so trailing zeros
    // must not be counted. With a 20-byte name and sun_path at offset 2, the length is 23 for an
    // abstract socket and 22 for a path.
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + m_path.size() + (abstract ? 1 : 0));
    m_listening = bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(m_fd, 8) == 0;
    m_address = abstract ? "unix:abstract=" + m_path + ",guid=0123456789abcdef0123456789abcdef" : "unix:path=" + m_path;
    m_removeAtEnd = !abstract;
}

SilentBus::~SilentBus() {
    close(m_fd);
    if (m_removeAtEnd) std::filesystem::remove(m_path);
}

bool SilentBus::connectedTo() const {
    pollfd listener = {m_fd, POLLIN, 0};
    // The zero timeout makes this a look, not a wait. Nothing accepts the connection, so once true
    // the answer stays true.
    return poll(&listener, 1, 0) == 1;
}

SilentXServer::SilentXServer() {
    int port = 0;
    m_fd = listenOnLoopback(port);
    // An ephemeral port is far above X's 6000 + display number.
    if (m_fd >= 0 && port >= 6000) m_display = "127.0.0.1:" + std::to_string(port - 6000);
}

SilentXServer::~SilentXServer() {
    if (m_fd >= 0) close(m_fd);
}

int SilentXServer::accept(std::chrono::milliseconds patience) {
    pollfd waiting = {m_fd, POLLIN, 0};
    if (poll(&waiting, 1, int(patience.count())) != 1) return -1;
    // The caller owns the returned descriptor and has to close it.
    return accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
}

}  // namespace e2e
