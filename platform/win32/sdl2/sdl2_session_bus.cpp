#include "sdl2_session_bus.h"

#include <SDL.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "win32_platform.h"

namespace win32 {

namespace {

using Clock = std::chrono::steady_clock;

// An address's value with D-Bus's %XX escapes undone.
std::string unescaped(const std::string& value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        unsigned byte = 0;
        if (value[i] == '%' && i + 2 < value.size() && std::sscanf(value.c_str() + i + 1, "%2x", &byte) == 1) {
            text += char(byte);
            i += 2;
        } else {
            text += value[i];
        }
    }
    return text;
}

// The first of the addresses (separated by ';') that is a local socket, as
// "unix:path=/run/user/1000/bus" or "unix:abstract=/tmp/dbus-X,guid=...";
// none where the first is of another kind, which is left to libdbus.
std::optional<sockaddr_un> firstSocket(const std::string& addresses, socklen_t& length) {
    const std::string first = addresses.substr(0, addresses.find(';'));
    if (first.rfind("unix:", 0) != 0) return std::nullopt;
    for (const char* key : {"path=", "abstract="}) {
        std::size_t at = first.find(key);
        if (at == std::string::npos || (first[at - 1] != ':' && first[at - 1] != ',')) continue;
        at += std::strlen(key);
        const std::string path = unescaped(first.substr(at, first.find(',', at) - at));
        const bool abstract = key[0] == 'a';
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (path.empty() || path.size() + 1 >= sizeof(address.sun_path)) return std::nullopt;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
        length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
        return address;
    }
    return std::nullopt;
}

// What EXTERNAL authenticates as: the user's id in decimal, each character in hex.
std::string externalIdentity() {
    std::string hex;
    for (const char digit : std::to_string(getuid())) {
        char pair[3];
        std::snprintf(pair, sizeof(pair), "%02x", unsigned(digit));
        hex += pair;
    }
    return hex;
}

// Whether the bus at `address` says anything to the start of authentication
// (a NUL byte and an AUTH line) within `patience`; any answer will do.
bool answers(const sockaddr_un& address, socklen_t length, std::chrono::milliseconds patience) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return true;  // not the bus's fault: libdbus may fare better
    const auto deadline = Clock::now() + patience;
    const auto waitFor = [&](short events) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0 || closeSignalled()) return false;
            pollfd socket = {fd, events, 0};
            const int ready = poll(&socket, 1, int(left));
            if (ready > 0) return true;
            if (ready < 0 && errno != EINTR) return false;
        }
    };
    bool answered = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 ||
        (errno == EINPROGRESS && waitFor(POLLOUT))) {
        const std::string hello = std::string(1, '\0') + "AUTH EXTERNAL " + externalIdentity() + "\r\n";
        char reply;
        answered = send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) == ssize_t(hello.size()) && waitFor(POLLIN) &&
                   recv(fd, &reply, 1, 0) == 1;
    }
    close(fd);
    return answered;
}

std::optional<std::string> busTheEnvironmentLeadsTo() {
    if (const char* named = SDL_getenv("DBUS_SESSION_BUS_ADDRESS")) return std::string(named);
    const char* runtimeDir = SDL_getenv("XDG_RUNTIME_DIR");
    const std::string found = runtimeDir ? std::string(runtimeDir) + "/bus" : std::string();
    if (!found.empty() && access(found.c_str(), F_OK) == 0) return "unix:path=" + found;
    return std::nullopt;
}

}  // namespace

void leaveOutASessionBusThatDoesNotAnswer(std::chrono::milliseconds patience) {
    const std::optional<std::string> bus = busTheEnvironmentLeadsTo();
    socklen_t length = 0;
    const std::optional<sockaddr_un> address = bus ? firstSocket(*bus, length) : std::nullopt;
    if (bus && (!address || answers(*address, length, patience))) return;
    // "disabled:" makes libdbus answer at once that there is none.
    SDL_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace win32
