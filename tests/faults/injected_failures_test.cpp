// Every system call the program makes as it starts, and as its window is
// resized, failed once in turn with an error a real machine gives (strace's
// fault injection): the program goes on, or ends with 0, or with 1 and one
// line of its own. Never a crash, a hang past a close signal, or a line in
// another library's words.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "display_servers.h"
#include "pictures.h"
#include "window_checks.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

// How each call fails on a working machine, where it can: interrupted by a
// signal, out of descriptors or memory, a peer gone, a file missing. A
// message to a peer still there fails for want of memory: EPIPE comes with
// a peer gone, whose end libwayland then reads to say why, and the tests
// of a server that dies have that. Calls left out never fail there
// (getpid, rt_sigaction on a valid signal, close, exit), or fail every
// program alike (brk, which glibc's malloc then crashes on; execve, which
// is strace's own; futex, whose errors glibc takes only as each
// operation's own and otherwise aborts on, as any program using a mutex
// would).
const std::map<std::string, std::string> realFailures = {
    {"read", "EINTR"},          {"pread64", "EIO"},         {"readv", "EINTR"},
    {"recvmsg", "ECONNRESET"},  {"recvfrom", "ECONNRESET"}, {"write", "EPIPE"},
    {"writev", "EPIPE"},        {"sendmsg", "ENOMEM"},       {"sendto", "EPIPE"},
    {"poll", "EINTR"},          {"ppoll", "EINTR"},         {"clock_nanosleep", "EINTR"},
    {"openat", "EMFILE"},       {"open", "EMFILE"},         {"socket", "EMFILE"},
    {"pipe2", "EMFILE"},        {"memfd_create", "EMFILE"}, {"eventfd2", "EMFILE"},
    {"socketpair", "EMFILE"},
    {"dup", "EMFILE"},          {"dup2", "EINTR"},          {"dup3", "EINTR"},
    {"connect", "ECONNREFUSED"}, {"getpeername", "ENOTCONN"}, {"getsockname", "ENOBUFS"},
    {"shutdown", "ENOTCONN"},   {"mmap", "ENOMEM"},         {"mprotect", "ENOMEM"},
    {"mremap", "ENOMEM"},       {"clone", "EAGAIN"},        {"clone3", "EAGAIN"},
    {"ftruncate", "EFBIG"},     {"access", "ENOENT"},       {"faccessat", "ENOENT"},
    {"newfstatat", "ENOENT"},   {"statx", "ENOENT"},        {"readlink", "ENOENT"},
    {"getrandom", "EINTR"},     {"ioctl", "ENOTTY"},        {"fcntl", "EMFILE"},
    {"getdents64", "EIO"},      {"wait4", "EINTR"},
};

// The program's own first call: until it, the calls are the dynamic
// loader's and the libraries' constructors, whose failures are said in their
// words, or end the process, before any code of the program's has run.
constexpr std::string_view firstCallOfMain = "fcntl(0, F_GETFD)";

// NOTE: past the start, the frame loop makes the same few calls once a frame
// (poll, recvmsg, writev, clock_nanosleep); failing each of them in its
// first frames tells what failing it in any frame would.
constexpr int mostOfEachCall = 40;

// One call failed: the `nth` of its name in its own thread, as strace counts.
struct Injection {
    std::string call;
    int nth;
    std::string option() const {
        return "--inject=" + call + ":error=" + realFailures.at(call) + ":when=" + std::to_string(nth);
    }
    std::string name() const { return call + " #" + std::to_string(nth) + " failing with " + realFailures.at(call); }
};

// Each call a trace holds that can fail, numbered per name and per thread
// from `from` on (the whole trace where empty).
std::vector<Injection> callsIn(const std::string& traceFile, std::string_view from) {
    std::ifstream trace(traceFile);
    std::map<std::pair<std::string, std::string>, int> seen;  // (thread, call) -> times
    std::map<std::string, int> before, most;
    bool counting = from.empty();
    // Lines as "1234 name(...": a call's start; "<... name resumed>",
    // signals and exits are no calls of their own.
    for (std::string line; std::getline(trace, line);) {
        std::istringstream fields(line);
        std::string thread, rest;
        fields >> thread >> rest;
        const auto open = rest.find('(');
        if (open == std::string::npos || open == 0 || !std::isalpha(static_cast<unsigned char>(rest[0]))) continue;
        const std::string name = rest.substr(0, open);
        counting = counting || line.find(from) != std::string::npos;
        const int times = ++seen[{thread, name}];
        if (!counting) before[name] = times;
        most[name] = std::max(most[name], times);
    }
    std::vector<Injection> calls;
    for (const auto& [name, times] : most)
        if (realFailures.count(name))
            for (int nth = before[name] + 1; nth <= std::min(times, before[name] + mostOfEachCall); ++nth)
                calls.push_back({name, nth});
    return calls;
}

// How one run ended.
struct Ending {
    std::optional<int> exitCode;  // none: still running after a close signal
    std::string errors;
    bool shown = false;  // the scene was shown before the end
};

// Whether the program ended as it may: with 0, or 1 and one line of its own.
void expectOurEnding(const Ending& ending) {
    std::printf("%s, %s%s\n", ending.shown ? "the scene shown" : "no scene",
                ending.exitCode ? ("ended with " + std::to_string(*ending.exitCode)).c_str() : "still running",
                ending.errors.empty() ? "" : (", said: " + ending.errors.substr(0, ending.errors.find('\n'))).c_str());
    ASSERT_TRUE(ending.exitCode) << "still running after a close signal; it said: " << ending.errors;
    EXPECT_TRUE(*ending.exitCode == 0 || *ending.exitCode == 1) << "ended with " << *ending.exitCode;
    std::vector<std::string> lines;
    std::istringstream said(ending.errors);
    for (std::string line; std::getline(said, line);) lines.push_back(line);
    EXPECT_LE(lines.size(), 1u) << ending.errors;
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("vorlan: ", 0), 0u) << "another's words";
    if (*ending.exitCode == 1) {
        EXPECT_EQ(lines.size(), 1u) << "a failure said in one line";
    }
    std::fflush(stdout);
}

// Asked to close, as a session's end asks it; within the close deadline,
// which a loaded machine's strace slows, so the wait is longer: a program
// that has started Mesa's threads ends each of them traced.
std::optional<int> closedAndWaitedFor(LaunchedProgram& launched, pid_t program) {
    if (!launched.exitCode(0ms) && program > 0) ::kill(program, SIGTERM);
    std::optional<int> exitCode = launched.exitCode(30s);
    if (!exitCode) launched.kill(SIGKILL);
    return exitCode;
}

// Where a traced run's window opens: what sends the program there, what
// tells whether the scene shows at a point of its client area, resizes it
// as a person would, and tells whether the display server is still there.
struct Desktop {
    std::vector<std::string> environment;
    std::vector<std::string> unset;
    std::function<bool(int x, int y)> showsTheSceneAt;
    std::function<void(int width, int height)> resize;
    std::function<bool()> serverRunning;
};

Desktop onX(OwnXServer& server, XDesktop& desktop) {
    return {.environment = {"DISPLAY=" + server.display()},
            .unset = {},
            .showsTheSceneAt =
                [&desktop](int x, int y) {
                    const XWindow window = desktop.find(title);
                    return window && desktop.pixelAt(window, x, y) == pictures::yellow;
                },
            .resize = [&desktop](int width, int height) { desktop.resize(desktop.find(title), width, height); },
            .serverRunning = [&server] { return server.running(); }};
}

Desktop onSway(OwnSway& sway) {
    return {.environment = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + sway.socket(),
                            "XDG_RUNTIME_DIR=" + sway.runtimeDirectory()},
            .unset = {"DISPLAY"},
            .showsTheSceneAt =
                [&sway](int x, int y) {
                    const std::optional<Image> picture = sway.picture();
                    const std::optional<Image> client = picture ? clientAreaIn(*picture) : std::nullopt;
                    return client && x < client->width && y < client->height && client->at(x, y) == pictures::yellow;
                },
            .resize =
                [&sway](int width, int height) {
                    sway.command("[title=\"^Vorlan\"] resize set " + std::to_string(width) + " " +
                                 std::to_string(height));
                },
            .serverRunning = [&sway] { return sway.running(); }};
}

// weston nested in an X server, on its output window there: it draws no
// frames, so the window has the program's own.
// NOTE: resized by maximising it with the frame's button, larger than any
// size asked for. weston has no command to resize a window, and weston 10
// crashes where a client ends during the interactive resize a drag on the
// border starts, as a run here may.
Desktop onWeston(OwnWeston& weston, XDesktop& desktop, XWindow output) {
    constexpr int bar = 24, buttonsFromTheRight = 2;  // the maximise button, the second from the right
    return {.environment = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + weston.socket(),
                            "XDG_RUNTIME_DIR=" + weston.runtimeDirectory()},
            .unset = {"DISPLAY"},
            .showsTheSceneAt =
                [&desktop, output](int x, int y) {
                    const std::optional<Image> picture = desktop.pixels(output);
                    const std::optional<Image> client = picture ? clientAreaIn(*picture) : std::nullopt;
                    return client && x < client->width && y < client->height && client->at(x, y) == pictures::yellow;
                },
            .resize =
                [&desktop, output](int, int) {
                    const std::optional<Image> picture = desktop.pixels(output);
                    const std::optional<PlaceInPicture> client = picture ? clientAreaPlaceIn(*picture) : std::nullopt;
                    if (!client) return;
                    desktop.click(output, client->x + client->width - bar * buttonsFromTheRight + bar / 2,
                                  client->y - bar / 2);
                    // weston draws its pointer wherever it was last, over
                    // the client area: it goes to weston's panel.
                    const auto [outputWidth, outputHeight] = desktop.size(output);
                    desktop.point(output, outputWidth / 2, 1);
                },
            .serverRunning = [&weston] { return weston.running(); }};
}

// The program's process, where strace started it.
pid_t tracedChild(pid_t strace) {
    std::ifstream children("/proc/" + std::to_string(strace) + "/task/" + std::to_string(strace) + "/children");
    pid_t child = 0;
    children >> child;
    return child;
}

// A compositor shows a window of the last run until its next repaint, which
// a run that follows would take for its own picture.
void waitForTheLastRunsPictureToGo(const Desktop& desktop) {
    waitFor([&] { return !desktop.showsTheSceneAt(5, 5); }, 10s);
}

// The program started under strace, until it shows the scene, ends, or has
// had a while.
Ending startTraced(const Desktop& desktop, const std::vector<std::string>& strace) {
    waitForTheLastRunsPictureToGo(desktop);
    Launch launch{.command = {"/usr/bin/strace", "-f", "-qq"},
                  .extraEnvironment = desktop.environment,
                  .unsetEnvironment = desktop.unset};
    launch.command.insert(launch.command.end(), strace.begin(), strace.end());
    launch.command.push_back(VORLAN_PROGRAM);
    LaunchedProgram launched(launch);
    Ending ending;
    ending.shown = waitFor([&] { return launched.exitCode(0ms) || desktop.showsTheSceneAt(5, 5); }, 10s) &&
                   !launched.exitCode(0ms);
    ending.exitCode = closedAndWaitedFor(launched, tracedChild(launched.pid()));
    ending.errors = launched.errors();
    return ending;
}

// The program started as usual, strace attached once it shows the scene,
// and its window resized to 900 x 640 (new memory to share, a new back
// buffer; still wholly on the screen, where it is looked at), until it shows
// the scene there, ends, or has had a while.
constexpr int resizedWidth = 900, resizedHeight = 640;
Ending resizeTraced(const Desktop& desktop, const std::vector<std::string>& strace) {
    waitForTheLastRunsPictureToGo(desktop);
    LaunchedProgram launched(
        Launch{.command = {VORLAN_PROGRAM}, .extraEnvironment = desktop.environment, .unsetEnvironment = desktop.unset});
    Ending ending;
    if (!waitFor([&] { return launched.exitCode(0ms) || desktop.showsTheSceneAt(5, 5); }, 30s)) {
        ending.exitCode = closedAndWaitedFor(launched, launched.pid());
        ending.errors = "the scene never showed before the resize: " + launched.errors();
        return ending;
    }
    // Not quiet: its word that it is attached is what the resize waits for.
    Launch attach{.command = {"/usr/bin/strace", "-f", "-p", std::to_string(launched.pid())}};
    attach.command.insert(attach.command.end(), strace.begin(), strace.end());
    LaunchedProgram tracer(attach);
    std::string attached;
    waitFor([&] { return (attached += tracer.errors()).find("attached") != std::string::npos; }, 10s);
    desktop.resize(resizedWidth, resizedHeight);
    ending.shown = waitFor([&] {
        return launched.exitCode(0ms) || desktop.showsTheSceneAt(resizedWidth - 5, resizedHeight - 5);
    }, 10s) && !launched.exitCode(0ms);

    ending.exitCode = closedAndWaitedFor(launched, launched.pid());
    tracer.exitCode(5s);
    ending.errors = launched.errors();
    return ending;
}

using TracedRun = std::function<Ending(const Desktop&, const std::vector<std::string>&)>;

// Each call of one traced run, failed once in turn, on one desktop.
void sweepOn(const Desktop& desktop, const TracedRun& run, std::string_view from) {
    char traceFile[] = "/tmp/vorlan-trace-XXXXXX";
    const int file = mkstemp(traceFile);
    ASSERT_GE(file, 0);
    close(file);
    run(desktop, {"-o", traceFile});
    const std::vector<Injection> calls = callsIn(traceFile, from);
    std::remove(traceFile);
    ASSERT_FALSE(calls.empty()) << "strace saw no calls";
    std::printf("%zu calls, each failed once in turn\n", calls.size());
    std::fflush(stdout);
    for (const Injection& injection : calls) {
        SCOPED_TRACE(injection.name());
        std::printf("%s: ", injection.name().c_str());
        expectOurEnding(run(desktop, {"-o", "/dev/null", injection.option()}));
        // A server that a client's end brings down (a bug of its own, not
        // the program's) is said at once: every later run would find none.
        ASSERT_TRUE(desktop.serverRunning()) << "the display server ended in this run";
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// The ways the program's pictures reach the X server, each swept: memory
// shared with it, and PutImage requests where it offers no MIT-SHM (a
// server across a network, say).
const XScreenKind presentations[] = {
    {"shared memory", 24, {}},
    {"PutImage, without MIT-SHM", 24, {"-extension", "MIT-SHM"}},
};

void sweepOnX(const TracedRun& run, std::string_view from) {
    for (const auto& [name, depth, options] : presentations) {
        SCOPED_TRACE(name);
        std::printf("%s: ", name);
        OwnXServer server(depth, 1024, 768, options);
        ASSERT_TRUE(server.ready());
        // Held throughout: an X server with no client left resets, and refuses
        // connections meanwhile, as each run that fails would leave it.
        XDesktop desktop(server.display().c_str());
        ASSERT_TRUE(desktop.open());
        sweepOn(onX(server, desktop), run, from);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// On Wayland, sway: it draws the windows' frames, as KDE's does, so the
// program's start there is SDL's and its own, with no library drawing one.
// At each output scale: a scaled one's buffers are the output's pixels.
void sweepOnSway(const TracedRun& run, std::string_view from, std::initializer_list<double> scales) {
    const bool installed = std::filesystem::exists("/usr/bin/sway") && std::filesystem::exists("/usr/bin/grim");
    if (!installed) GTEST_SKIP() << "sway and grim are not installed; scripts/install-deps test installs them";
    for (const double scale : scales) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        std::printf("scale %g: ", scale);
        OwnSway sway(int(1024 * scale), int(768 * scale), scale);
        ASSERT_TRUE(sway.ready()) << "sway did not start; see its log in " << sway.runtimeDirectory();
        sweepOn(onSway(sway), run, from);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// And on weston, which draws no frames: the window's is the program's own.
void sweepOnWeston(const TracedRun& run, std::string_view from) {
    constexpr int width = 1280, height = 960;
    // Room beside the output for the pointer to come into it from.
    OwnXServer server(24, width + 64, height);
    ASSERT_TRUE(server.ready());
    XDesktop desktop(server.display().c_str());
    ASSERT_TRUE(desktop.open());
    OwnWeston weston(OwnWeston::Output::XWindow, width, height, 1, server.display());
    ASSERT_TRUE(weston.ready()) << "weston did not start; see its log in " << weston.runtimeDirectory();
    XWindow output = 0;
    ASSERT_TRUE(waitFor([&] { return (output = desktop.find(OwnWeston::outputTitle)) != 0; }, 10s));
    sweepOn(onWeston(weston, desktop, output), run, from);
}

// Yama lets a user's strace attach only to its own children; root may
// attach to any process (as CI runs it).
bool straceMayAttach() {
    int scope = 0;
    std::ifstream("/proc/sys/kernel/yama/ptrace_scope") >> scope;
    return scope == 0 || geteuid() == 0;
}

TEST(InjectedFailures, EachCallOfTheStartFailingOnceEndsWellOrInTheProgramsOwnLine) {
    sweepOnX(startTraced, firstCallOfMain);
}

TEST(InjectedFailures, EachCallOfAResizeFailingOnceEndsWellOrInTheProgramsOwnLine) {
    if (!straceMayAttach()) GTEST_SKIP() << "strace may not attach to a running program here (Yama)";
    sweepOnX(resizeTraced, {});
}

TEST(InjectedFailuresOnWayland, EachCallOfTheStartFailingOnceEndsWellOrInTheProgramsOwnLine) {
    // The start's calls are the same at any scale.
    sweepOnSway(startTraced, firstCallOfMain, {1});
}

TEST(InjectedFailuresOnWayland, EachCallOfAResizeFailingOnceEndsWellOrInTheProgramsOwnLine) {
    if (!straceMayAttach()) GTEST_SKIP() << "strace may not attach to a running program here (Yama)";
    sweepOnSway(resizeTraced, {}, {1, 1.5});
}

TEST(InjectedFailuresOnWaylandWithItsFrame, EachCallOfTheStartFailingOnceEndsWellOrInTheProgramsOwnLine) {
    sweepOnWeston(startTraced, firstCallOfMain);
}

TEST(InjectedFailuresOnWaylandWithItsFrame, EachCallOfAResizeFailingOnceEndsWellOrInTheProgramsOwnLine) {
    if (!straceMayAttach()) GTEST_SKIP() << "strace may not attach to a running program here (Yama)";
    sweepOnWeston(resizeTraced, {});
}

}  // namespace
