// The X11 connection set-up, made by hand: a socket, the set-up request with
// the user's authorisation, and the first bytes of the server's reply.
#include "sdl2_x11_server.h"

#include <X11/X.h>
#include <X11/Xauth.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "win32_platform.h"

namespace win32 {

namespace {

using Clock = std::chrono::steady_clock;

// Where the server is and which screen is asked for, as Xlib reads DISPLAY.
struct DisplayName {
    std::string host;  // empty (or "unix") for the local socket; a path for a launchd-style socket
    int number = 0;
    int screen = 0;
};

bool parse(const char* name, DisplayName& parsed) {
    char* host = nullptr;
    if (!xcb_parse_display(name, &host, &parsed.number, &parsed.screen)) return false;
    parsed.host = host;
    std::free(host);
    return true;
}

class Socket {
public:
    explicit Socket(int fd = -1) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0) close(m_fd);
    }
    Socket(Socket&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Socket& operator=(Socket&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Waits until the socket is ready for `events` or the deadline passes; false
// also where a close signal came meanwhile.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        if (closeSignalled()) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd socket = {fd, events, 0};
        const int ready = poll(&socket, 1, int(left) + 1);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

// A non-blocking connection to `address`, made within the deadline.
Socket connectTo(const sockaddr* address, socklen_t length, Clock::time_point deadline) {
    Socket socket(::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.fd() < 0) return Socket();
    if (connect(socket.fd(), address, length) == 0) return socket;
    if (errno != EINPROGRESS || !waitFor(socket.fd(), POLLOUT, deadline)) return Socket();
    int failure = 0;
    socklen_t size = sizeof(failure);
    if (getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &failure, &size) != 0 || failure != 0) return Socket();
    return socket;
}

// The local server's socket: Linux's abstract name first, then the file.
Socket connectLocally(const DisplayName& name, Clock::time_point deadline) {
    const bool named = name.host.size() > 1 && name.host[0] == '/';  // a socket's path, which is a file
    const std::string path = named ? name.host : "/tmp/.X11-unix/X" + std::to_string(name.number);
    for (const bool abstract : {true, false}) {
        if (abstract && named) continue;
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (path.size() + 1 >= sizeof(address.sun_path)) return Socket();
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
        Socket socket = connectTo(reinterpret_cast<const sockaddr*>(&address), length, deadline);
        if (socket.fd() >= 0) return socket;
    }
    return Socket();
}

Socket connectOverTcp(const DisplayName& name, Clock::time_point deadline) {
    addrinfo hints = {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(6000 + name.number);
    if (getaddrinfo(name.host.c_str(), port.c_str(), &hints, &found) != 0) return Socket();
    Socket socket;
    for (const addrinfo* at = found; at && socket.fd() < 0; at = at->ai_next)
        socket = connectTo(at->ai_addr, at->ai_addrlen, deadline);
    freeaddrinfo(found);
    return socket;
}

bool isLocal(const DisplayName& name) { return name.host.empty() || name.host == "unix" || name.host[0] == '/'; }

// The cookie Xlib would send: the user's Xauthority entry for this machine
// (or, over TCP to another host, that host's address) and display number.
struct Authorization {
    std::string name, data;
};

Authorization authorizationFor(const DisplayName& name, int fd) {
    unsigned short family = FamilyLocal;
    std::string address;
    sockaddr_storage peer = {};
    socklen_t length = sizeof(peer);
    if (!isLocal(name) && getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
        if (peer.ss_family == AF_INET) {
            const auto& in = reinterpret_cast<const sockaddr_in&>(peer).sin_addr;
            if (ntohl(in.s_addr) >> 24 != 127) {
                family = FamilyInternet;
                address.assign(reinterpret_cast<const char*>(&in), 4);
            }
        } else if (peer.ss_family == AF_INET6) {
            const auto& in6 = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
            if (!IN6_IS_ADDR_LOOPBACK(&in6)) {
                family = FamilyInternet6;
                address.assign(reinterpret_cast<const char*>(&in6), 16);
            }
        }
    }
    if (family == FamilyLocal) {  // the local machine is named by its host name
        char host[256] = {};
        gethostname(host, sizeof(host) - 1);
        address = host;
    }
    const std::string number = std::to_string(name.number);
    char cookieName[] = "MIT-MAGIC-COOKIE-1";
    char* types[] = {cookieName};
    int typeLengths[] = {int(sizeof(cookieName) - 1)};
    Xauth* entry = XauGetBestAuthByAddr(family, (unsigned short)address.size(), address.data(),
                                        (unsigned short)number.size(), number.data(), 1, types, typeLengths);
    if (!entry) return {};
    Authorization authorization{std::string(entry->name, entry->name_length),
                                std::string(entry->data, entry->data_length)};
    XauDisposeAuth(entry);
    return authorization;
}

void appendPadded(std::vector<std::uint8_t>& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.resize((bytes.size() + 3) & ~std::size_t(3), 0);
}

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes, Clock::time_point deadline) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) sent += std::size_t(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        else if (!waitFor(fd, POLLOUT, deadline)) return false;
    }
    return true;
}

bool readExactly(int fd, std::uint8_t* into, std::size_t size, Clock::time_point deadline) {
    for (std::size_t got = 0; got < size;) {
        const ssize_t n = recv(fd, into + got, size - got, 0);
        if (n > 0) got += std::size_t(n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR)) return false;
        else if (!waitFor(fd, POLLIN, deadline)) return false;
    }
    return true;
}

std::uint16_t littleEndian16(const std::uint8_t* at) { return std::uint16_t(at[0] | at[1] << 8); }

}  // namespace

X11ServerAnswer askX11Server(std::chrono::milliseconds patience) {
    using Kind = X11ServerAnswer::Kind;
    const auto deadline = Clock::now() + patience;
    const char* display = std::getenv("DISPLAY");
    DisplayName name;
    if (!display || !parse(display, name)) return {Kind::Silent, {}};
    const Socket socket = isLocal(name) ? connectLocally(name, deadline) : connectOverTcp(name, deadline);
    if (socket.fd() < 0) return {Kind::Silent, {}};

    // The set-up request, least significant byte first: protocol 11.0 and
    // the authorisation's name and data.
    const Authorization authorization = authorizationFor(name, socket.fd());
    const std::size_t nameLength = authorization.name.size(), dataLength = authorization.data.size();
    std::vector<std::uint8_t> request = {'l', 0, 11, 0, 0, 0,
                                         std::uint8_t(nameLength), std::uint8_t(nameLength >> 8),
                                         std::uint8_t(dataLength), std::uint8_t(dataLength >> 8), 0, 0};
    appendPadded(request, authorization.name);
    appendPadded(request, authorization.data);

    // The reply's first 8 bytes: its status, a refusal's reason length, and
    // the length of the rest in 4-byte units.
    std::uint8_t header[8];
    if (!writeAll(socket.fd(), request, deadline) || !readExactly(socket.fd(), header, sizeof(header), deadline))
        return {Kind::Silent, {}};
    std::vector<std::uint8_t> rest(std::size_t(littleEndian16(header + 6)) * 4);
    if (!readExactly(socket.fd(), rest.data(), rest.size(), deadline)) return {Kind::Silent, {}};
    enum : std::uint8_t { failed = 0, success = 1, authenticate = 2 };
    if (header[0] == failed || header[0] == authenticate) {
        // Failed gives the reason's length; Authenticate, the whole rest.
        std::size_t length = header[0] == failed ? std::min<std::size_t>(header[1], rest.size()) : rest.size();
        std::string reason(rest.begin(), rest.begin() + std::ptrdiff_t(length));
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\0')) reason.pop_back();
        return {Kind::Refuses, "refuses the connection: " + (reason.empty() ? "it gives no reason" : reason)};
    }
    if (header[0] != success || rest.size() < 22) return {Kind::Refuses, "answers, but not as X11 does"};
    const int screens = rest[20];  // after the release, resource ids, motion buffer, vendor and request lengths
    if (name.screen >= screens)
        return {Kind::Refuses, "has no screen " + std::to_string(name.screen) + " (it has " +
                                   std::to_string(screens) + (screens == 1 ? " screen)" : " screens)")};
    return {Kind::Accepts, {}};
}

}  // namespace win32
