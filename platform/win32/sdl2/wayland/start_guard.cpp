#include "wayland/start_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>

#include "wayland/log.h"
#include "wayland/sdls_connection.h"
#include "sdl2_video_driver.h"
#include "win32_platform.h"

namespace win32::wayland {

namespace {

using namespace std::chrono_literals;

// Longer than a start takes on a loaded machine once the compositor has
// said all it will (the connection closed), far shorter than a person waits.
constexpr auto patienceOnceHungUp = 1s;

// What a signal handler reads: set before it is installed, or, for a
// connection libwayland gave up on, before `givenUp` says so.
std::atomic<int> compositorSocket{-1};
Failure lost;
Failure givenUpWith;
Failure sdlCrashed;
std::atomic<bool> inSdlInit{false};
std::atomic<bool> givenUp{false};
const FaultsHandled* faultsTaken = nullptr;

bool hungUp(int socket) {
    pollfd end = {socket, POLLRDHUP, 0};
    return socket >= 0 && poll(&end, 1, 0) > 0 && (end.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

[[noreturn]] void sayLostAndEnd() { endWithFailure(givenUp ? givenUpWith : lost); }

bool lostNow() { return givenUp || hungUp(compositorSocket.load()); }

// Whether libwayland has given up on SDL's connection; the line for it kept
// for the signal handler.
std::mutex givingUpHeard;
bool heardWhetherGivenUp(const std::string& displayName) {
    const std::lock_guard lock(givingUpHeard);
    if (givenUp) return true;
    const int error = sdlsConnectionError();
    if (error == 0) return false;
    givenUpWith = failureOf<Why::LostCompositor>(displayName.c_str(), whyLibwaylandGaveUp(error).c_str());
    givenUp = true;
    return true;
}

// A fault may come just after libwayland gave up, before the watch has seen
// it: the watch is given a few of its turns.
void onFault(int signal) {
    for (int turn = 0; turn < 5 && !lostNow(); ++turn) {
        const timespec aTurn = {0, 20'000'000};
        nanosleep(&aTurn, nullptr);
    }
    if (lostNow()) sayLostAndEnd();
    if (inSdlInit) endWithFailure(sdlCrashed);
    if (faultsTaken) faultsTaken->giveBack(signal);
    else std::signal(signal, SIG_DFL);
    // Back to where it faulted, which faults again under the old handler.
}

// The socket WAYLAND_DISPLAY names, as libwayland finds it.
std::string compositorPath() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string name = display && *display ? display : "wayland-0";
    if (name.front() == '/') return name;
    return std::string(runtime ? runtime : "") + "/" + name;
}

// A connection to the compositor, made as libwayland makes one; -1 where
// none can be, which SDL will say in its own way.
int connectToCompositor() {
    const std::string path = compositorPath();
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return -1;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

}  // namespace

// NOTE: SDL's connection is made here and handed to SDL in WAYLAND_SOCKET,
// as a compositor hands one to a client it starts, and a copy of the
// descriptor is kept: the connection can be watched from the first byte,
// and still after SDL has closed its own descriptor in a failed start.
StartGuard::StartGuard() {
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    m_displayName = socket && *socket ? socket : "wayland-0";
    givenUp = false;
    lost = failureOf<Why::LostCompositor>(m_displayName.c_str(), "it closed the connection as the program started");
    sdlCrashed = failureOf<Why::SdlCrashedAsItStarted>(linkedSdlVersion().c_str(), m_displayName.c_str());
    if (const char* handedOver = std::getenv("WAYLAND_SOCKET"); handedOver && *handedOver) {
        compositorSocket = fcntl(std::atoi(handedOver), F_DUPFD_CLOEXEC, 0);
    } else if (const int connection = connectToCompositor(); connection >= 0) {
        m_handedOver = std::to_string(connection);
        setenv("WAYLAND_SOCKET", m_handedOver.c_str(), 1);
        compositorSocket = fcntl(connection, F_DUPFD_CLOEXEC, 0);
    }
    lookForSdlsConnection();
    faultsTaken = &m_faults.emplace(onFault);
    // Without a thread to spare (a limit on processes) the faults are still
    // caught; a spin is not.
    try {
        m_watcher = std::thread([this] { watch(); });
    } catch (const std::system_error&) {
    }
}

StartGuard::~StartGuard() {
    m_stop = true;
    if (m_watcher.joinable()) m_watcher.join();
    m_faults.reset();
    faultsTaken = nullptr;
    inSdlInit = false;
    forgetSdlsConnection();
    // A connection SDL never took (its Wayland driver did not get that far).
    if (const char* left = std::getenv("WAYLAND_SOCKET"); !m_handedOver.empty() && left && m_handedOver == left) {
        unsetenv("WAYLAND_SOCKET");
        close(std::atoi(m_handedOver.c_str()));
    }
    if (const int watched = compositorSocket.exchange(-1); watched >= 0) close(watched);
}

bool StartGuard::connectionLost() const { return heardWhetherGivenUp(m_displayName) || lostNow(); }

void StartGuard::endForTheLostCompositor() const { sayLostAndEnd(); }

void StartGuard::sdlStarting(bool starting) { inSdlInit = starting; }

void StartGuard::watch() {
    std::chrono::steady_clock::time_point hungUpAt{};
    while (!m_stop) {
        std::this_thread::sleep_for(20ms);
        heardWhetherGivenUp(m_displayName);
        if (!lostNow()) continue;
        const auto now = std::chrono::steady_clock::now();
        if (hungUpAt == std::chrono::steady_clock::time_point{}) hungUpAt = now;
        if (now - hungUpAt >= patienceOnceHungUp && !m_stop) sayLostAndEnd();
    }
}

}  // namespace win32::wayland
