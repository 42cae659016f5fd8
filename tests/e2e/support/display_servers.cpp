/*
 * Starts Xvfb, weston or sway as a child process for a test and ends it with the object. Each
 * constructor prepares what its server needs, launches it through LaunchedProgram, then waits
 * until the server shows that clients can reach it or has exited; an early return leaves ready()
 * false, so a test must check that first. The destructors call stop() before they remove a runtime
 * directory, which the server still uses. OwnSway also drives its server with swaymsg and reads
 * its picture with grim. The zenity helpers build the PATH for a table's row and tell whether the
 * row can run.
 */
#include "display_servers.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

namespace {
constexpr const char* installedPath = "/usr/local/bin:/usr/bin:/bin";
}

const char* nameOf(Zenity zenity) { return zenity == Zenity::Installed ? "zenity installed" : "no zenity"; }

std::string pathWhere(Zenity zenity) {
    return std::string("PATH=") + (zenity == Zenity::Installed ? installedPath : "/nonexistent");
}

bool canRun(Zenity zenity) {
    if (zenity == Zenity::Missing || std::system(("PATH=" + std::string(installedPath) + " command -v zenity >/dev/null").c_str()) == 0)
        return true;
    const char* ci = std::getenv("CI");
    // Only the exact value "true" counts as CI. ADD_FAILURE lets the test go on, so the caller
    // must still skip the row on false.
    if (ci && std::string(ci) == "true")
        ADD_FAILURE() << "CI lacks zenity";
    else
        std::printf("not run without zenity (scripts/install-deps test installs it): the row with it\n");
    return false;
}

namespace {

// The display numbers the tests' X servers may take, where a shared machine
// keeps them to a range (VORLAN_TEST_DISPLAYS=FIRST-LAST); none given, any free one.
std::vector<std::string> displayNumbersToTry() {
    const char* range = std::getenv("VORLAN_TEST_DISPLAYS");
    int first = 0, last = -1;
    // A malformed or reversed range counts as none. The list then holds one empty string, not
    // nothing, as the constructor below makes one attempt per entry; "90-92" gives ":90", ":91"
    // and ":92".
    if (!range || std::sscanf(range, "%d-%d", &first, &last) != 2 || first < 0 || last < first) return {""};
    std::vector<std::string> numbers;
    for (int number = first; number <= last; ++number) numbers.push_back(":" + std::to_string(number));
    return numbers;
}

}  // namespace

OwnXServer::OwnXServer(int depth, int width, int height, std::vector<std::string> options, std::string limit) {
    // NOTE: Xvfb picks the display number, or tries each of a range in turn:
    // a number judged free here from lock files races other tests' servers.
    // NOTE: the tests' servers never reset: a reset as the last client goes
    // refuses new ones for a while, which failed tests on a loaded machine.
    for (const std::string& asked : displayNumbersToTry()) {
        char numberFile[] = "/tmp/vorlan-display-XXXXXX";
        const int file = mkstemp(numberFile);
        if (file < 0) return;
        close(file);
        char screen[64];
        std::snprintf(screen, sizeof(screen), "%dx%dx%d", width, height, depth);
        // The shell becomes $0, Xvfb, with descriptor 3 open on the number file for -displayfd. As
        // `exec` keeps the process, a signal to it reaches Xvfb, and a limit set before it in the
        // same shell holds for Xvfb too.
        const std::string run = "exec \"$0\" \"$@\" 3>'" + std::string(numberFile) + "'";
        Launch launch{.command = {"/bin/sh", "-c", limit.empty() ? run : limit + "; " + run, "/usr/bin/Xvfb"}};
        if (!asked.empty()) launch.command.push_back(asked);
        launch.command.insert(launch.command.end(), {"-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
        launch.command.insert(launch.command.end(), options.begin(), options.end());
        m_server = std::make_unique<LaunchedProgram>(launch);
        std::string number;
        // A number counts only with its newline: if the file holds just "9" of "99" so far,
        // getline hits the end of the file and the wait goes on. An exit also ends the wait, so
        // the checks after it tell the two apart.
        m_ready = waitFor([&] {
            std::ifstream written(numberFile);
            return (std::getline(written, number) && !written.eof()) || m_server->exitCode(0ms);
        }, 30s) && !m_server->exitCode(0ms) && !number.empty();
        std::filesystem::remove(numberFile);
        // Without a number this is ":" alone, so display() means nothing until ready() is true.
        m_display = ":" + number;
        if (m_ready) return;
    }
}

namespace {

// Asked to end, so that it takes its lock files and sockets with it.
void stop(std::unique_ptr<LaunchedProgram>& server) {
    if (!server) return;
    server->kill(SIGTERM);
    // Gives the server up to 3 seconds to clean up; reset() follows whether or not it has ended.
    server->exitCode(3s);
    server.reset();
}

}  // namespace

OwnXServer::~OwnXServer() { stop(m_server); }

OwnWeston::OwnWeston(Output output, int width, int height, int scale, const std::string& xDisplay) {
    char directory[] = "/tmp/vorlan-wayland-XXXXXX";  // mkdtemp makes it 0700, as Wayland wants
    if (!mkdtemp(directory)) return;
    m_runtimeDirectory = directory;
    m_socket = "wayland-vorlan-test";
    const std::string backend = output == Output::XWindow ? "x11-backend.so" : "headless-backend.so";
    Launch launch{
        .command = {"/usr/bin/weston", "--backend=" + backend, "--socket=" + m_socket,
                    "--width=" + std::to_string(width), "--height=" + std::to_string(height),
                    "--scale=" + std::to_string(scale), "--idle-time=0", "--log=" + m_runtimeDirectory + "/weston.log"},
        .extraEnvironment = {"XDG_RUNTIME_DIR=" + m_runtimeDirectory},
        .unsetEnvironment = {"WAYLAND_DISPLAY"}};
    if (!xDisplay.empty()) launch.extraEnvironment.push_back("DISPLAY=" + xDisplay);
    m_server = std::make_unique<LaunchedProgram>(launch);
    const std::string socket = m_runtimeDirectory + "/" + m_socket;
    m_ready = waitFor([&] { return std::filesystem::exists(socket) || m_server->exitCode(0ms); }, 15s) &&
              !m_server->exitCode(0ms);
}

// No copy is kept: the descriptor returned is the caller's to close.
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

OwnSway::OwnSway(int width, int height, double scale) {
    char directory[] = "/tmp/vorlan-sway-XXXXXX";
    if (!mkdtemp(directory)) return;
    m_runtimeDirectory = directory;
    const bool asRoot = geteuid() == 0;
    constexpr uid_t nobody = 65534;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the chown and the launch. Positions are in logical pixels: width 1920 at scale 1.5
    // puts HEADLESS-2 at 1280, flush with HEADLESS-1's right edge.
    std::ofstream(m_runtimeDirectory + "/config")
        << "output HEADLESS-1 mode " << width << "x" << height << " scale " << scale << " position 0 0\n"
        << "output HEADLESS-2 mode 1000x800 scale 1 position " << int(width / scale) << " 0\n"
        << "workspace 1 output HEADLESS-1\n"
        << "workspace 2 output HEADLESS-2\n"
        << "for_window [title=\"^Vorlan\"] floating enable\n"
        << "floating_maximum_size -1 x -1\n"  // a window may be larger than all the outputs
        << "default_border none\n";
    // mkdtemp leaves the directory to its owner alone, so sway as nobody has to own it to read the
    // config and make its sockets.
    if (asRoot && (chown(directory, nobody, nobody) != 0 || chown((m_runtimeDirectory + "/config").c_str(), nobody, nobody) != 0))
        return;
    // Its log in a file of its own: it says much, and would block on a pipe nobody reads.
    Launch launch{.command = {"/bin/sh", "-c", "exec \"$@\" 2>\"$0\"", m_runtimeDirectory + "/log",
                              "/usr/bin/sway", "-c", m_runtimeDirectory + "/config"},
                  .extraEnvironment = {"XDG_RUNTIME_DIR=" + m_runtimeDirectory, "HOME=" + m_runtimeDirectory,
                                       "WLR_BACKENDS=headless", "WLR_HEADLESS_OUTPUTS=2", "WLR_LIBINPUT_NO_DEVICES=1",
                                       "WLR_RENDERER=pixman"},
                  .unsetEnvironment = {"WAYLAND_DISPLAY", "DISPLAY", "SWAYSOCK"}};
    // Index 4 is /usr/bin/sway, after sh, -c, the script and the log path. The shell opens the log
    // still as root, then becomes setpriv, which becomes sway: one process throughout, so signals
    // reach sway.
    if (asRoot)
        launch.command.insert(launch.command.begin() + 4,
                              {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    m_server = std::make_unique<LaunchedProgram>(launch);
    // Its socket is the first free wayland-N of its directory, so the first there.
    m_ready = waitFor([&] {
        // It must be a socket, since the lock file beside it, such as wayland-1.lock, matches the
        // prefix too.
        for (const auto& entry : std::filesystem::directory_iterator(m_runtimeDirectory))
            if (entry.path().filename().string().rfind("wayland-", 0) == 0 && entry.is_socket())
                m_socket = entry.path().filename().string();
        return !m_socket.empty() || m_server->exitCode(0ms);
    }, 15s) && !m_server->exitCode(0ms);
    // Windows open on the focused output, which a newer sway makes the last one added.
    m_ready = m_ready && waitFor([&] { return command("focus output HEADLESS-1"); }, 10s);
}

bool OwnSway::command(const std::string& command) {
    std::string ipc;
    for (const auto& entry : std::filesystem::directory_iterator(m_runtimeDirectory))
        if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) ipc = entry.path().string();
    if (ipc.empty()) return false;
    // The words go inside single quotes in a shell line, so they may hold double quotes but no
    // single one.
    const std::string line = "/usr/bin/swaymsg -s '" + ipc + "' '" + command + "' >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

std::optional<Image> OwnSway::picture(const std::string& output) {
    const std::string file = m_runtimeDirectory + "/picture.ppm";
    const std::string line = "XDG_RUNTIME_DIR='" + m_runtimeDirectory + "' WAYLAND_DISPLAY='" + m_socket +
                             "' /usr/bin/grim -t ppm -o '" + output + "' '" + file + "' 2>/dev/null";
    if (std::system(line.c_str()) != 0) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, largest = 0;
    if (!(in >> magic >> width >> height >> largest) || magic != "P6" || largest != 255 || width <= 0 || height <= 0)
        return std::nullopt;
    in.get();  // the one white space before the pixels
    std::vector<unsigned char> rgb(std::size_t(width) * std::size_t(height) * 3);
    if (!in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()))) return std::nullopt;
    Image image{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height))};
    // Red goes highest: the bytes 12 34 56 (hex) become 0x123456, with the top byte 0.
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = std::uint32_t(rgb[3 * i]) << 16 | std::uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    return image;
}

// The directory goes too where sway was never launched, as after a failed chown.
OwnSway::~OwnSway() {
    stop(m_server);
    if (!m_runtimeDirectory.empty()) std::filesystem::remove_all(m_runtimeDirectory);
}

}  // namespace e2e
