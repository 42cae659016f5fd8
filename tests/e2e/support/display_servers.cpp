#include "display_servers.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {

using namespace std::chrono_literals;

namespace {

// Whether something listens on the TCP port, read from the kernel's tables
// rather than by connecting: a connection would make the server's first
// client, and its close a reset, which is what some tests look at.
bool listensOnTcp(int port) {
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream file(table);
        std::string line, slot, local, remote, state;
        std::getline(file, line);  // the heading
        while (std::getline(file, line)) {
            std::istringstream(line) >> slot >> local >> remote >> state;  // addresses as HEX:PORT
            const auto colon = local.rfind(':');
            if (state == "0A" && colon != std::string::npos && std::stoi(local.substr(colon + 1), nullptr, 16) == port)
                return true;
        }
    }
    return false;
}

}  // namespace

OwnXServer::OwnXServer(int depth, int width, int height, std::vector<std::string> options, std::string limit) {
    // A display number no other server holds: X servers keep a lock file per number.
    for (int number = 100 + getpid() % 400; number < 1000; ++number) {
        // NOTE: snprintf, as GCC 12 warns wrongly (-Wrestrict) about "..." + std::string here.
        char lock[64], socketPath[64], display[16], screen[64];
        std::snprintf(lock, sizeof(lock), "/tmp/.X%d-lock", number);
        if (std::filesystem::exists(lock)) continue;
        std::snprintf(socketPath, sizeof(socketPath), "/tmp/.X11-unix/X%d", number);
        // NOTE: a server killed outright (as tests kill theirs) leaves its
        // socket behind; with no lock file no server owns it, and left there
        // it would pass for this one's before it listens.
        std::filesystem::remove(socketPath);
        std::snprintf(display, sizeof(display), ":%d", number);
        std::snprintf(screen, sizeof(screen), "%dx%dx%d", width, height, depth);
        m_display = display;
        Launch launch{.command = {"/usr/bin/Xvfb", m_display, "-screen", "0", screen, "-nolisten", "tcp"}};
        launch.command.insert(launch.command.end(), options.begin(), options.end());
        if (!limit.empty()) launch.command.insert(launch.command.begin(), {"/bin/sh", "-c", limit + "; exec \"$0\" \"$@\""});
        m_server = std::make_unique<LaunchedProgram>(launch);
        // Ready once it listens, on its socket or (where told to listen on
        // TCP alone) its port; never asked over a connection.
        const std::string socket = socketPath;
        m_ready = waitFor([&] {
            return std::filesystem::exists(socket) || listensOnTcp(6000 + number) || m_server->exitCode(0ms);
        }, 10s) && !m_server->exitCode(0ms);
        return;
    }
}

namespace {

// Asked to end, so that it takes its lock files and sockets with it.
void stop(std::unique_ptr<LaunchedProgram>& server) {
    if (!server) return;
    server->kill(SIGTERM);
    server->exitCode(3s);
    server.reset();
}

}  // namespace

OwnXServer::~OwnXServer() { stop(m_server); }

OwnWeston::OwnWeston(Output output, int width, int height) {
    char directory[] = "/tmp/vorlan-wayland-XXXXXX";  // mkdtemp makes it 0700, as Wayland wants
    if (!mkdtemp(directory)) return;
    m_runtimeDirectory = directory;
    m_socket = "wayland-vorlan-test";
    const std::string backend = output == Output::XWindow ? "x11-backend.so" : "headless-backend.so";
    m_server = std::make_unique<LaunchedProgram>(Launch{
        .command = {"/usr/bin/weston", "--backend=" + backend, "--socket=" + m_socket,
                    "--width=" + std::to_string(width), "--height=" + std::to_string(height), "--idle-time=0",
                    "--log=" + m_runtimeDirectory + "/weston.log"},
        .extraEnvironment = {"XDG_RUNTIME_DIR=" + m_runtimeDirectory},
        .unsetEnvironment = {"WAYLAND_DISPLAY"}});
    const std::string socket = m_runtimeDirectory + "/" + m_socket;
    m_ready = waitFor([&] { return std::filesystem::exists(socket) || m_server->exitCode(0ms); }, 15s) &&
              !m_server->exitCode(0ms);
}

int OwnWeston::connect() const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);  // not close-on-exec: the program inherits it
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string path = m_runtimeDirectory + "/" + m_socket;
    if (fd < 0 || path.size() >= sizeof(address.sun_path)) return -1;
    path.copy(address.sun_path, path.size());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

OwnWeston::~OwnWeston() {
    stop(m_server);
    if (!m_runtimeDirectory.empty()) std::filesystem::remove_all(m_runtimeDirectory);
}

}  // namespace e2e
