// The Linux program where the X server or another client is unkind: a server
// that takes the connection and never answers, one that stops under it, one
// that refuses it, a window destroyed by someone else, and a close signal
// while the program's failure box waits for its answer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "display_servers.h"
#include "offscreen_scene.h"
#include "pictures.h"
#include "silent_servers.h"
#include "window_checks.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

Launch program(const std::string& display, std::vector<std::string> more = {}) {
    more.push_back("DISPLAY=" + display);
    return {.command = {VORLAN_PROGRAM}, .extraEnvironment = more};
}

// SDL made to give its window a visual in shades of grey (StaticGray, as on a
// monochrome monitor): nothing can show the scene's colours there, so the
// program shows its failure box. The server is to be of 8 bits.
std::vector<std::string> greyWindow(const std::string& display) {
    XDesktop desktop(display.c_str());
    return {"SDL_VIDEO_X11_VISUALID=" + (desktop.open() ? desktop.greyVisual() : std::string())};
}

int lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

TEST(AnXServerThatNeverAnswers, IsGivenUpOnInOneLineWithOne) {
    SilentXServer server;
    ASSERT_FALSE(server.display().empty());
    LaunchedProgram launched(program(server.display()));
    const auto code = launched.exitCode(6s);
    ASSERT_TRUE(code) << "still waiting after 6 s";
    EXPECT_EQ(*code, 1);
    const std::string said = launched.errors();
    EXPECT_EQ(said, "vorlan: cannot open a window: no display available (no display server answers at DISPLAY=" +
                        server.display() + ")\n");
}

TEST(AnXServerThatNeverAnswers, CloseSignalDuringTheWaitEndsItWithZeroAtOnce) {
    SilentXServer server;
    ASSERT_FALSE(server.display().empty());
    LaunchedProgram launched(program(server.display()));
    std::this_thread::sleep_for(500ms);  // well into the wait
    ASSERT_FALSE(launched.exitCode(0ms)) << launched.errors();
    launched.kill(SIGTERM);
    EXPECT_EQ(launched.exitCode(500ms), 0) << launched.errors();
    EXPECT_EQ(launched.errors(), "");
}

// Stopped under a running program, the server answers nothing, and the
// program, asked to close, waits on it in vain: a close signal ends it all
// the same within two seconds, as the signal ends a program that does not
// catch it (the close was not carried out), whatever the launcher handed down.
TEST(AnXServerThatStops, CloseSignalEndsTheProgramAsTheSignalWouldWithinTwoSeconds) {
    const struct {
        const char* launcher;
        std::vector<int> blocked;
    } cases[] = {
        {"a terminal", {}},
        {"a launcher that blocks SIGALRM", {SIGALRM}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.launcher);
        OwnXServer server(24, 1024, 768);
        ASSERT_TRUE(server.ready());
        XDesktop desktop(server.display().c_str());
        ASSERT_TRUE(desktop.open());
        Launch launch = program(server.display());
        launch.blockedSignals = c.blocked;
        LaunchedProgram launched(launch);
        ASSERT_NE(windowShowingTheScene(desktop, 10s), 0u) << launched.errors();
        server.signal(SIGSTOP);
        launched.kill(SIGTERM);
        const auto code = launched.exitCode(2s);
        server.signal(SIGCONT);
        EXPECT_EQ(code, 128 + SIGTERM) << launched.errors();
    }
}

// A server that dies under the program (killed, or ended as a session
// ends), or as the program starts on it, leaves it nothing to show on: it
// ends with 1 and one line of its own, whatever it was doing. No other way
// of showing the box is tried once its server is gone, zenity included.
TEST(AnXServerThatDies, EndsTheProgramWithOneAndALine) {
    enum class Under { Scene, FailureBox, Start };
    const struct {
        const char* when;
        int depth;
        std::vector<std::string> options;
        Under under;
        int signal;
        Zenity zenity = Zenity::Missing;
    } cases[] = {
        {"killed under the scene", 24, {}, Under::Scene, SIGKILL},
        {"ended under the scene, as a session ends", 24, {}, Under::Scene, SIGTERM},
        // SDL draws the box from a process of its own, which loses the
        // connection too.
        {"killed under the failure box", 8, {}, Under::FailureBox, SIGKILL, Zenity::Missing},
        {"killed under the failure box", 8, {}, Under::FailureBox, SIGKILL, Zenity::Installed},
        // Xvfb without XFIXES aborts as a client closes its connection, as
        // the program's check of it does as it starts.
        {"aborting as the program starts", 24, {"-extension", "XFIXES"}, Under::Start, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.when) + ", " + nameOf(c.zenity));
        if (!canRun(c.zenity)) continue;
        OwnXServer server(c.depth, 1024, 768, c.options);
        ASSERT_TRUE(server.ready());
        std::vector<std::string> more = {pathWhere(c.zenity)};
        if (c.under == Under::FailureBox) more.push_back(greyWindow(server.display()).front());
        LaunchedProgram launched(program(server.display(), more));
        if (c.under != Under::Start) {
            XDesktop desktop(server.display().c_str());
            ASSERT_TRUE(desktop.open());
            if (c.under == Under::Scene)
                ASSERT_NE(windowShowingTheScene(desktop, 30s), 0u) << launched.errors();
            else
                ASSERT_TRUE(waitFor([&] { return desktop.findShown(title) != 0; }, 30s)) << launched.errors();
        }
        if (c.under == Under::FailureBox) launched.errors();  // why it failed: said before the loss
        if (c.signal) server.signal(c.signal);
        EXPECT_EQ(launched.exitCode(30s), 1);
        const std::string there = "the X server at DISPLAY=" + server.display();
        EXPECT_EQ(launched.errors(),
                  c.under == Under::Start
                      ? "vorlan: cannot open a window: no display available (" + there + " closed the connection as the program started)\n"
                      : "vorlan: lost the connection to " + there + ": it closed the connection\n");
    }
}


// A launcher that stopped reading the program's stderr long ago leaves it
// a full pipe: what the program has to say is lost, never the program. It
// shows its failure box, ends with a server that dies, and starts where
// the server lacks an extension.
TEST(AFullStandardError, NeverHoldsTheProgram) {
    enum class Then { FailureBox, ServerDies, Scene };
    const struct {
        const char* when;
        int depth;
        std::vector<std::string> options;
        Then then;
    } cases[] = {
        {"a grey window, so the failure box", 8, {}, Then::FailureBox},
        {"the server killed under the scene", 24, {}, Then::ServerDies},
        {"a server without RandR", 24, {"-extension", "RANDR"}, Then::Scene},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        OwnXServer server(c.depth, 1024, 768, c.options);
        ASSERT_TRUE(server.ready());
        Launch launch =
            program(server.display(), c.then == Then::FailureBox ? greyWindow(server.display()) : std::vector<std::string>{});
        launch.errorsFull = true;
        LaunchedProgram launched(launch);
        {
            XDesktop desktop(server.display().c_str());  // gone before the server is
            ASSERT_TRUE(desktop.open());
            if (c.then == Then::FailureBox) {
                EXPECT_TRUE(waitFor([&] { return desktop.findShown(title) != 0; }, 30s)) << "the box shows";
                launched.kill(SIGTERM);
                EXPECT_EQ(launched.exitCode(5s), 1);
                continue;
            }
            ASSERT_NE(windowShowingTheScene(desktop, 30s), 0u);
        }
        if (c.then == Then::ServerDies) {
            server.signal(SIGKILL);
            EXPECT_EQ(launched.exitCode(30s), 1);
        } else {
            launched.kill(SIGTERM);
            EXPECT_EQ(launched.exitCode(5s), 0);
        }
    }
}

// The program needs nothing of the session bus, so no bus may delay its
// window, and nothing is started for one: however the bus is named or
// found, the program never reaches it, and the scene shows.
TEST(ASessionBus, IsNeverReachedHoweverItIsNamed) {
    OwnXServer server(24, 1024, 768);
    ASSERT_TRUE(server.ready());
    XDesktop desktop(server.display().c_str());
    ASSERT_TRUE(desktop.open());
    const std::string started = std::filesystem::temp_directory_path() / ("vorlan-bus-started-" + std::to_string(getpid()));
    const std::string runtimeDirectory = std::filesystem::temp_directory_path() / ("vorlan-bus-runtime-" + std::to_string(getpid()));
    // A bus that a unixexec: address starts: it says it began, then never answers.
    const std::string command = runtimeDirectory + "/bus-command";
    const struct {
        const char* kind;
        SilentBus::Kind bus;
        std::function<std::string(const SilentBus&)> address;  // none: found in XDG_RUNTIME_DIR
    } cases[] = {
        {"a unix path", SilentBus::Kind::Path, [](const SilentBus& bus) { return bus.address(); }},
        {"an abstract unix name", SilentBus::Kind::Abstract, [](const SilentBus& bus) { return bus.address(); }},
        {"TCP on loopback", SilentBus::Kind::Tcp, [](const SilentBus& bus) { return bus.address(); }},
        {"after one that is not there", SilentBus::Kind::Path,
         [](const SilentBus& bus) { return "unix:path=" + bus.path() + "-gone;" + bus.address(); }},
        {"a command to run", SilentBus::Kind::Path,
         [&](const SilentBus& bus) { return "unixexec:path=/bin/sh,argv1=" + command + ";" + bus.address(); }},
        {"the runtime directory's bus, none named", SilentBus::Kind::Path, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::filesystem::remove_all(runtimeDirectory);
        std::filesystem::create_directories(runtimeDirectory);
        std::filesystem::permissions(runtimeDirectory, std::filesystem::perms::owner_all);
        std::ofstream(command) << "touch " << started << "\nexec sleep 600\n";
        std::filesystem::remove(started);
        SilentBus bus(c.bus);
        ASSERT_TRUE(bus.listening());
        Launch launch = program(server.display());
        if (c.address) {
            launch.extraEnvironment.push_back("DBUS_SESSION_BUS_ADDRESS=" + c.address(bus));
        } else {
            launch.unsetEnvironment.push_back("DBUS_SESSION_BUS_ADDRESS");
            std::filesystem::create_symlink(bus.path(), runtimeDirectory + "/bus");
        }
        launch.extraEnvironment.push_back("XDG_RUNTIME_DIR=" + runtimeDirectory);
        LaunchedProgram launched(launch);
        EXPECT_NE(windowShowingTheScene(desktop, 30s), 0u) << launched.errors();
        launched.kill(SIGTERM);
        EXPECT_EQ(launched.exitCode(5s), 0) << launched.errors();
        EXPECT_FALSE(bus.connectedTo());
        EXPECT_FALSE(std::filesystem::exists(started));
    }
    std::filesystem::remove_all(runtimeDirectory);
}

// The screen saver, and with it the screen lock, starts while the program
// shows its window, as it would beside any other window.
TEST(TheScreenSaver, StartsWhileTheProgramShowsItsWindow) {
    OwnXServer server(24, 640, 480);
    ASSERT_TRUE(server.ready());
    XDesktop desktop(server.display().c_str());
    ASSERT_TRUE(desktop.open());
    LaunchedProgram launched(program(server.display()));
    ASSERT_NE(windowShowingTheScene(desktop, 30s), 0u) << launched.errors();
    desktop.setScreenSaverTimeout(1);
    EXPECT_TRUE(waitFor([&] { return desktop.screenSaverOn(); }, 30s, 50ms));
    desktop.setScreenSaverTimeout(0);
    launched.kill(SIGTERM);
    EXPECT_EQ(launched.exitCode(5s), 0) << launched.errors();
}

// On a server of two screens (a second monitor as a screen of its own), the
// window opens on the screen DISPLAY names, at either. Screen 1 is made
// smaller than the window, whose pixels must still reach it.
TEST(AnXServerOfTwoScreens, ShowsTheWindowOnTheScreenDisplayNames) {
    OwnXServer server(24, 1024, 768, {"-screen", "1", "640x480x24"});
    ASSERT_TRUE(server.ready());
    for (const std::string screen : {".1", ".0"}) {
        SCOPED_TRACE("DISPLAY=" + server.display() + screen);
        XDesktop named((server.display() + screen).c_str());
        XDesktop other((server.display() + (screen == ".1" ? ".0" : ".1")).c_str());
        ASSERT_TRUE(named.open() && other.open());
        LaunchedProgram launched(program(server.display() + screen));
        EXPECT_NE(windowShowingTheScene(named, 30s), 0u) << launched.errors();
        EXPECT_EQ(other.find(title), 0u);
        launched.kill(SIGTERM);
        EXPECT_EQ(launched.exitCode(5s), 0) << launched.errors();
        EXPECT_EQ(launched.errors(), "");
    }
}

// A server whose client slots are all but taken (by a client that leaks
// connections, say) refuses the program's connections. The program holds
// three at once (SDL's two, and its own check's or its refresh rate's):
// with fewer free it says the server's own reason in its one line, never
// Xlib's; with three it shows the scene.
TEST(AnXServerShortOfClientSlots, IsNamedWithItsRefusalOrShowsTheScene) {
    for (const int left : {0, 1, 2, 3}) {
        SCOPED_TRACE(std::to_string(left) + " slots left");
        OwnXServer server(24, 640, 480, {"-maxclients", "64"});
        ASSERT_TRUE(server.ready());
        std::vector<std::unique_ptr<XDesktop>> others;
        while (others.size() < 64) {
            others.push_back(std::make_unique<XDesktop>(server.display().c_str()));
            if (!others.back()->open()) break;
        }
        ASSERT_FALSE(others.back()->open()) << "the server took more than 64 clients";
        others.pop_back();
        for (int i = 0; i < left; ++i) {
            others.back()->leave();
            others.pop_back();
        }
        LaunchedProgram launched(program(server.display()));
        if (left == 3) {
            EXPECT_NE(windowShowingTheScene(*others.front(), 30s), 0u) << launched.errors();
            launched.kill(SIGTERM);
            EXPECT_EQ(launched.exitCode(5s), 0);
            EXPECT_EQ(launched.errors(), "");
            continue;
        }
        EXPECT_EQ(launched.exitCode(30s), 1);
        EXPECT_EQ(launched.errors(), "vorlan: cannot open a window: no display available (the X server at DISPLAY=" +
                                         server.display() + " refuses the connection: Maximum number of clients reached)\n");
    }
}

// The program as the X server's only client, as under xvfb-run, xinit or a
// kiosk. Such a server resets as its last client goes, so nothing the
// program does as it starts may leave it with none for a moment. Reached
// each way xcb reaches a server, and on a machine kept busy, where the
// moment grows. Looked at only once the program has been up a while: the
// test's own connection would keep the server from resetting.
TEST(AnXServerWithNoOtherClient, ShowsTheSceneWhicheverWayItIsReached) {
    const struct {
        const char* way;
        std::vector<std::string> options;
        std::string host;  // before the display's ":N"
        int busyLoops;
    } cases[] = {
        {"its unix socket", {}, "", 0},
        {"its unix socket, the machine busy", {}, "", 3},
        {"TCP alone, named as the local display", {"-listen", "tcp", "-nolisten", "unix"}, "", 0},
        {"TCP on the IPv6 loopback", {"-listen", "tcp"}, "[::1]", 0},
        {"TCP on the IPv4 loopback", {"-listen", "tcp"}, "127.0.0.1", 0},
    };
    constexpr int startsEach = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        std::vector<std::unique_ptr<LaunchedProgram>> busy;
        for (int i = 0; i < c.busyLoops; ++i)
            busy.push_back(std::make_unique<LaunchedProgram>(Launch{.command = {"/bin/sh", "-c", "while :; do :; done"}}));
        std::vector<std::unique_ptr<OwnXServer>> servers;
        std::vector<std::unique_ptr<LaunchedProgram>> programs;
        for (int i = 0; i < startsEach; ++i) {
            servers.push_back(std::make_unique<OwnXServer>(24, 640, 480, c.options));
            ASSERT_TRUE(servers.back()->ready());
            programs.push_back(std::make_unique<LaunchedProgram>(program(c.host + servers.back()->display())));
        }
        std::this_thread::sleep_for(3s);
        busy.clear();
        for (int i = 0; i < startsEach; ++i) {
            LaunchedProgram& launched = *programs[i];
            ASSERT_FALSE(launched.exitCode(0ms)) << "start " << i << ": " << launched.errors();
            XDesktop desktop(servers[i]->display().c_str());
            ASSERT_TRUE(desktop.open());
            EXPECT_NE(windowShowingTheScene(desktop, 10s), 0u) << "start " << i << ": " << launched.errors();
            launched.kill(SIGTERM);
            EXPECT_EQ(launched.exitCode(5s), 0) << launched.errors();
        }
    }
}

struct Cookie {
    std::string kind, data;
};

// An Xauthority file of cookies for any display on any host, in this order,
// which the server reads as its own too.
std::string writeCookies(const std::string& path, const std::vector<Cookie>& cookies) {
    std::ofstream file(path, std::ios::binary);
    const auto counted = [&](const std::string& bytes) {
        file.put(char(bytes.size() >> 8)).put(char(bytes.size() & 0xFF)) << bytes;
    };
    for (const Cookie& cookie : cookies) {
        file.put(char(0xFF)).put(char(0xFF));  // FamilyWild
        counted("");                           // its address
        counted("");                           // its display number
        counted(cookie.kind);
        counted(cookie.data);
    }
    return path;
}

// A server that answers no says why, in one line of the program's own that
// carries the server's reason: no Xlib lines, and not "nobody answers". The
// program hears what every X client of the user's would hear, with the
// cookie xcb picks (XDM-AUTHORIZATION-1 before MIT-MAGIC-COOKIE-1), and
// where it cannot even ask, it says why.
TEST(AnXServerThatRefuses, SaysWhyInOneLine) {
    const std::string directory = std::filesystem::temp_directory_path() / ("vorlan-auth-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    const Cookie magic{"MIT-MAGIC-COOKIE-1", std::string(16, 'g')};
    const std::string good = writeCookies(directory + "/good", {magic});
    const std::string wrong = writeCookies(directory + "/wrong", {{"MIT-MAGIC-COOKIE-1", std::string(16, 'w')}});
    const std::string xdmFirst =
        writeCookies(directory + "/xdm-first", {{"XDM-AUTHORIZATION-1", std::string(16, 'x')}, magic});
    // Authorisation files that cannot be read in any time: a pipe nobody
    // writes to, a device without end, a file far larger than any holds.
    const std::string fifo = directory + "/a-fifo", huge = directory + "/huge";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::copy_file(good, huge);
    std::filesystem::resize_file(huge, 200 << 20);  // sparse: no disk taken
    OwnXServer server(24, 640, 480, {"-auth", good});
    ASSERT_TRUE(server.ready());
    const std::string& display = server.display();
    const std::string there = "the X server at DISPLAY=" + display;
    const std::string cannotRead = "cannot connect to " + there + ": its authorisation file ";
    const struct {
        const char* what;
        std::string display, xauthority, said;
    } cases[] = {
        {"no cookie", display, directory + "/none",
         there + " refuses the connection: Authorization required, but no authorization protocol specified"},
        {"a wrong cookie", display, wrong, there + " refuses the connection: Invalid MIT-MAGIC-COOKIE-1 key"},
        {"XDM-AUTHORIZATION-1 first, which this server lacks", display, xdmFirst,
         there + " refuses the connection: Authorization protocol not supported by server"},
        {"a screen it does not have", display + ".5", good, there + ".5 has no screen 5 (it has 1 screen)"},
        {"an authorisation file that is a pipe", display, fifo, cannotRead + fifo + " is not a regular file"},
        {"an authorisation file that is a device", display, "/dev/zero", cannotRead + "/dev/zero is not a regular file"},
        {"an authorisation file of 200 MB", display, huge,
         cannotRead + huge + " is 200 MB, more than one holds (16 MB at most)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LaunchedProgram launched(program(c.display, {"XAUTHORITY=" + c.xauthority}));
        EXPECT_EQ(launched.exitCode(5s), 1);
        const std::string said = launched.errors();
        EXPECT_EQ(said, "vorlan: cannot open a window: no display available (" + c.said + ")\n");
    }
    // Under a limit on open files that leaves the program none for the
    // connection: the first limit under which the program itself speaks
    // (its libraries loaded, and a sanitizer's runtime, which wants
    // descriptors of its own, content) gets the real reason, not "no answer".
    for (int limit = 4;; ++limit) {
        ASSERT_LT(limit, 64) << "never started";
        Launch launch = program(display, {"XAUTHORITY=" + good});
        launch.command.insert(launch.command.begin(),
                              {"/bin/sh", "-c", "ulimit -n " + std::to_string(limit) + "; exec \"$0\""});
        LaunchedProgram launched(launch);
        const auto code = launched.exitCode(10s);
        const std::string said = launched.errors();
        // The loader's or a runtime's words, before the program's or after them
        // (UBSan of GCC 14, without a descriptor to read the maps with).
        if ((said.rfind("vorlan: ", 0) != 0 || lines(said) != 1) && code != std::nullopt) continue;
        EXPECT_EQ(code, 1) << "under ulimit -n " << limit;
        EXPECT_EQ(said, "vorlan: cannot open a window: no display available (cannot connect to " + there +
                            ": Too many open files)\n") << "under ulimit -n " << limit;
        break;
    }

    // The right cookie opens the window, as the test's own connection sees.
    const char* ours = getenv("XAUTHORITY");
    const std::string before = ours ? ours : "";
    setenv("XAUTHORITY", good.c_str(), 1);
    XDesktop desktop(display.c_str());
    ours ? setenv("XAUTHORITY", before.c_str(), 1) : unsetenv("XAUTHORITY");
    ASSERT_TRUE(desktop.open());
    LaunchedProgram allowed(program(display, {"XAUTHORITY=" + good}));
    EXPECT_NE(windowShowingTheScene(desktop, 10s), 0u) << allowed.errors();
    allowed.kill(SIGTERM);
    EXPECT_EQ(allowed.exitCode(2s), 0) << allowed.errors();
    std::filesystem::remove_all(directory);
}

// Another client (a taskbar, xdotool windowclose) destroys the window around
// the window manager: the program takes it as closed, says nothing, exits 0.
TEST(AWindowDestroyedByAnotherClient, IsAClose) {
    OwnXServer server(24, 1024, 768);
    ASSERT_TRUE(server.ready());
    XDesktop desktop(server.display().c_str());
    ASSERT_TRUE(desktop.open());
    LaunchedProgram launched(program(server.display()));
    const XWindow window = windowShowingTheScene(desktop);
    ASSERT_NE(window, 0u) << launched.errors();
    desktop.destroy(window);
    EXPECT_EQ(launched.exitCode(2s), 0);
    EXPECT_EQ(launched.errors(), "");
}

// How often the program gives up the processor, a second, over a while: it
// sleeps once a frame until the display's next refresh.
double wakeUpsPerSecond(pid_t pid, std::chrono::milliseconds over) {
    const auto switches = [pid] {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
        return 0L;
    };
    const long before = switches();
    std::this_thread::sleep_for(over);
    return double(switches() - before) * 1000.0 / double(over.count());
}

// A display switched to another rate while the program runs (a monitor's
// settings, xrandr) paces it at the new rate; a screen whose last output is
// turned off (the only monitor unplugged) leaves it running, unseen.
TEST(AnXScreenThatChangesMode, PacesAtTheNewRateAndOutlivesItsLastOutput) {
    OwnXServer server(24, 1024, 768);
    ASSERT_TRUE(server.ready());
    XDesktop desktop(server.display().c_str());
    ASSERT_TRUE(desktop.open());
    ASSERT_TRUE(desktop.showModeOfRate(120));
    LaunchedProgram launched(program(server.display()));
    ASSERT_NE(windowShowingTheScene(desktop, 10s), 0u) << launched.errors();
    const double at120 = wakeUpsPerSecond(launched.pid(), 2s);
    ASSERT_TRUE(desktop.showModeOfRate(30));
    std::this_thread::sleep_for(300ms);
    const double at30 = wakeUpsPerSecond(launched.pid(), 2s);
    std::printf("wake-ups a second: %.0f at 120 Hz, %.0f at 30 Hz\n", at120, at30);
    EXPECT_LT(at30, 45) << "still paced as before the switch";
    EXPECT_GT(at120, 2 * at30);
    ASSERT_TRUE(desktop.turnOutputsOff());
    std::this_thread::sleep_for(1s);
    ASSERT_FALSE(launched.exitCode(0ms)) << launched.errors();
    launched.kill(SIGTERM);
    EXPECT_EQ(launched.exitCode(2s), 0) << launched.errors();
    EXPECT_EQ(launched.errors(), "");
}

long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
    return 0;
}

// A window grown to the largest size X has (a window manager grants 65533 x
// 65510 when asked) is shown where the screen shows it, in memory of the
// screen's size, not the 17 GB the whole would take, whichever way its pixels
// reach the server; a close is heard at once.
TEST(AWindowFarLargerThanTheScreen, ShowsWhatTheScreenShowsInBoundedMemory) {
    const XScreenKind screens[] = {
        {"shared memory", 24, {}},
        {"no shared memory", 24, {"-extension", "MIT-SHM"}},
        {"16-bit", 16, {}},
        {"30-bit", 30, {}},
        {"8-bit channels", 8, {}},
    };
    for (const auto& [name, depth, options] : screens) {
        SCOPED_TRACE(name);
        OwnXServer server(depth, 1024, 768, options);
        ASSERT_TRUE(server.ready());
        XDesktop desktop(server.display().c_str());
        ASSERT_TRUE(desktop.open());
        LaunchedProgram launched(program(server.display(), {thirdPartyLeaksIgnored}));
        const XWindow window = windowShowingTheScene(desktop, 30s);
        ASSERT_NE(window, 0u) << launched.errors();
        desktop.resize(window, 65535, 65535);
        // Beyond the old 800 x 600 and still on the screen (the window is at
        // 100, 100), only a present puts yellow: X fills what a window grows
        // by with its background.
        EXPECT_TRUE(waitFor([&] { return desktop.pixelAt(window, 850, 620) == pictures::yellow; }, 30s))
            << launched.errors();
        EXPECT_LT(residentKilobytes(launched.pid()), 256 * 1024);
        launched.kill(SIGTERM);
        EXPECT_EQ(launched.exitCode(2s), 0) << launched.errors();
        EXPECT_EQ(launched.errors(), "");
    }
}

// The box that says why the program cannot start waits for its answer; a
// close signal meanwhile (a logout, a kill) ends the program at once, with
// the failure's 1, and the box with it. On X11 SDL draws the box itself,
// with zenity installed or not.
TEST(AFailureBox, CloseSignalEndsTheProgramWithItsFailure) {
    for (const Zenity zenity : {Zenity::Missing, Zenity::Installed}) {
        SCOPED_TRACE(nameOf(zenity));
        if (!canRun(zenity)) continue;
        OwnXServer server(8, 1024, 768);
        ASSERT_TRUE(server.ready());
        XDesktop desktop(server.display().c_str());
        ASSERT_TRUE(desktop.open());
        LaunchedProgram launched(program(server.display(), {pathWhere(zenity), greyWindow(server.display()).front()}));
        ASSERT_TRUE(waitFor([&] { return desktop.findShown(title) != 0; }, 5s)) << launched.errors();
        launched.kill(SIGTERM);
        EXPECT_EQ(launched.exitCode(500ms), 1);
        EXPECT_EQ(lines(launched.errors()), 1) << launched.errors();
        // SDL draws the box from a process of its own, which holds the
        // program's X connection and so its hidden window: both go with it.
        EXPECT_TRUE(waitFor([&] { return desktop.find(title) == 0; }, 2s)) << "a window of the program's is left";
    }
}

}  // namespace
