// The Linux program on a real X server with a window manager, and the ways a
// launcher or a broken environment may start it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "display_servers.h"
#include "offscreen_scene.h"
#include "pictures.h"
#include "window_checks.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

Launch program(Launch launch = {}) {
    launch.command = {VORLAN_PROGRAM};
    return launch;
}

class OnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || !desktop.open()) GTEST_SKIP() << "no X display to test on";
    }
    XDesktop desktop;
};

TEST_F(OnX11, WindowShowsTheSceneFollowsTheDesktopAndClosesWithZero) {
    showsFollowsAndCloses(desktop, {"x11", program(), 800, 600, 5s, 1s});
}

// Window managers that read only the legacy properties show the title as it
// is, a launcher matches the window to its desktop entry by its class, and
// the taskbar shows the program's icon.
TEST_F(OnX11, LegacyTitleReadsRightAndTheClassIsTheDesktopEntrys) {
    LaunchedProgram launched(program());
    XWindow window = 0;
    // Read once shown, as a person reads it: the window is made hidden first.
    ASSERT_TRUE(waitFor([&] { return (window = desktop.findShown(title)) != 0; }, 10s)) << launched.errors();
    EXPECT_EQ(desktop.legacyTitle(window), title);
    std::ifstream entry(DESKTOP_ENTRY);
    std::string line, startupClass;
    while (std::getline(entry, line))
        if (line.rfind("StartupWMClass=", 0) == 0) startupClass = line.substr(15);
    EXPECT_EQ(desktop.windowClass(window), startupClass) << DESKTOP_ENTRY;
    EXPECT_EQ(desktop.iconSize(window), std::make_pair(64, 64)) << "the program's own icon, not the desktop's generic one";
    launched.kill(SIGTERM);
    EXPECT_EQ(launched.exitCode(1s), 0);
}

TEST_F(OnX11, TerminationSignalClosesTheWindowWithZero) {
    LaunchedProgram launched(program());
    ASSERT_TRUE(waitFor([&] { return desktop.find(title) != 0; }, 5s));
    launched.kill(SIGTERM);
    EXPECT_EQ(launched.exitCode(1s), 0) << launched.errors();
}

// A standard stream closed at launch is reopened on /dev/null before the X
// connection is made, so that the connection cannot take its number.
TEST_F(OnX11, ClosedStandardStreamsAreNotTheDisplayConnection) {
    LaunchedProgram launched(program({.closedStandardStreams = true}));
    ASSERT_TRUE(waitFor([&] { return desktop.find(title) != 0; }, 5s));
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        const std::string link = "/proc/" + std::to_string(launched.pid()) + "/fd/" + std::to_string(fd);
        char target[256] = {};
        ASSERT_GT(readlink(link.c_str(), target, sizeof(target) - 1), 0) << link;
        EXPECT_STREQ(target, "/dev/null") << "fd " << fd;
    }
    launched.kill(SIGTERM);
    EXPECT_EQ(launched.exitCode(1s), 0);
}

// SIGTERM waiting for the program before it has a window, whether it comes in
// the first milliseconds or through a mask the launcher handed down.
TEST_F(OnX11, TerminationBeforeTheWindowExistsClosesItWithZero) {
    LaunchedProgram launched(program({.blockedSignals = {SIGTERM}}));
    ASSERT_GT(launched.pid(), 0);
    launched.kill(SIGTERM);
    EXPECT_EQ(launched.exitCode(5s), 0) << launched.errors();
}

// X screens unlike the tests' own, each on a server of the test's own: 30
// bits (10 a channel, as 10-bit monitors run), 16 and 8 bits, each with its
// pixels converted; a server that shares no memory (as over a network), to
// which they are copied over the connection; and one without RandR. Each
// shows the scene as the 24-bit screen does.
TEST(OnAnotherXScreen, OtherDepthsAndNoSharedMemoryShowTheScene) {
    const XScreenKind screens[] = {
        {"x11-30-bit", 30, {}},
        {"x11-16-bit", 16, {}},
        // SDL takes the 8-bit screen's DirectColor visual, of 3-3-2 bits a
        // pixel: the scene's colours are all among them.
        {"x11-8-bit-channels", 8, {}},
        {"x11-no-shared-memory", 24, {"-extension", "MIT-SHM"}},
        // Nested servers (Xnest) and old ones lack RandR; it has nothing to
        // say about that, and Xlib must not say it either.
        {"x11-without-randr", 24, {"-extension", "RANDR"}},
    };
    for (const auto& [name, depth, options] : screens) {
        SCOPED_TRACE(name);
        OwnXServer server(depth, 1024, 768, options);
        ASSERT_TRUE(server.ready());
        XDesktop desktop(server.display().c_str());
        ASSERT_TRUE(desktop.open());
        LaunchedProgram launched(
            program({.extraEnvironment = {"DISPLAY=" + server.display(), thirdPartyLeaksIgnored}}));
        const XWindow window = windowShowingTheScene(desktop);
        ASSERT_NE(window, 0u) << launched.errors();
        launched.reportSinceLaunch((std::string(name) + ": launch to first frame").c_str());
        EXPECT_EQ(desktop.legacyTitle(window), title) << "on the window SDL ended up with";
        EXPECT_TRUE(showsTheFirstFrame(desktop, window, 800, 600, name));
        const auto image = desktop.pixels(window);
        ASSERT_TRUE(image);
        EXPECT_TRUE(showsTheScene(*image));
        // Taller only: a presenter that kept its old buffer or texture would
        // write past it, or show it stretched wrong.
        desktop.resize(window, 800, 640);  // still wholly on the 768-high screen
        const Image drawn = drawnAt(800, 640);
        const auto taller = pictureOnce(desktop, window, [&](const Image& picture) {
            return picture.height == 640 && sameColoursWithin(picture, drawn, 1, "");
        }, 5s);
        ASSERT_TRUE(taller);
        EXPECT_TRUE(sameColoursWithin(*taller, drawn, 1, std::string(name) + "-taller"));
        launched.kill(SIGTERM);
        EXPECT_EQ(launched.exitCode(2s), 0);
        EXPECT_EQ(launched.errors(), "") << "a run that works says nothing";
    }
}

// A desktop scaled as GNOME and KDE scale X11 programs, through Xft.dpi in
// the resource database: the window is its logical size in the server's
// pixels, and the program draws at its logical size, each pixel of its
// back buffer stretched over the device pixels under it (at 2, each axis
// two pixels thick: no blur, nothing half-sized). Resized, it keeps the
// proportions; closed, it ends with 0. At 96, or with no Xft.dpi, nothing
// changes.
TEST(OnAScaledXDesktop, TheWindowIsItsLogicalSizeAndSharp) {
    const struct {
        const char* resources;
        int width, height;  // of the window, in the server's pixels
    } cases[] = {
        {"Xft.dpi:\t192\n", 1600, 1200},
        {"Xft.dpi:\t144\n", 1200, 900},
        {"Xft.antialias:\t1\nXft.dpi:\t96\n", 800, 600},
        {"", 800, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.resources ? c.resources : "no resources");
        OwnXServer server(24, 2000, 1600);
        ASSERT_TRUE(server.ready());
        XDesktop desktop(server.display().c_str());
        ASSERT_TRUE(desktop.open());
        desktop.setResources(c.resources);
        LaunchedProgram launched(
            program({.extraEnvironment = {"DISPLAY=" + server.display(), thirdPartyLeaksIgnored}}));
        const XWindow window = windowShowingTheScene(desktop, 30s);
        ASSERT_NE(window, 0u) << launched.errors();
        EXPECT_EQ(desktop.size(window), std::make_pair(c.width, c.height));
        const Image first = drawnAt(c.width, c.height);
        EXPECT_TRUE(pictureOnce(desktop, window, [&](const Image& seen) { return seen == first; }, 10s) == first)
            << "the first picture: " << pictures::save(first, "scaled-x11-drawn");
        // A wide window, as dragged: the scene keeps its proportions.
        desktop.resize(window, c.width, c.height / 2);
        const Image wide = drawnAt(c.width, c.height / 2);
        const auto seen = pictureOnce(desktop, window, [&](const Image& picture) { return picture == wide; }, 10s);
        ASSERT_TRUE(seen);
        EXPECT_TRUE(*seen == wide) << "seen: " << pictures::save(*seen, "scaled-x11-wide")
                                   << ", drawn: " << pictures::save(wide, "scaled-x11-wide-drawn");
        desktop.close(window);
        EXPECT_EQ(launched.exitCode(10s), 0) << launched.errors();
        EXPECT_EQ(launched.errors(), "");
    }
}

// A window in shades of grey (as on a monochrome monitor) cannot show the
// scene: the program says so in a box on that screen, which stays until it
// is answered, and in one line.
TEST(OnAnotherXScreen, GreyCannotShowItAndTheProgramSaysSoInABox) {
    OwnXServer server(8, 1024, 768);
    ASSERT_TRUE(server.ready());
    XDesktop desktop(server.display().c_str());
    ASSERT_TRUE(desktop.open());
    const std::string grey = desktop.greyVisual();
    ASSERT_NE(grey, "");
    LaunchedProgram launched(
        program({.extraEnvironment = {"DISPLAY=" + server.display(), "SDL_VIDEO_X11_VISUALID=" + grey}}));
    XWindow box = 0;
    ASSERT_TRUE(waitFor([&] { return (box = desktop.findShown(title)) != 0; }, 5s))
        << "no box; the program said: " << launched.errors();
    EXPECT_FALSE(launched.exitCode(500ms)) << "the box waits for its answer";
    EXPECT_LE(desktop.size(box).first, 800) << "the text wrapped, not cut off by the 1024-wide screen";
    desktop.pressKey(box, "Return");
    EXPECT_EQ(launched.exitCode(5s), 1);
    const std::string said = launched.errors();
    EXPECT_EQ(said.rfind("vorlan: cannot create the Direct3D 9 device: D3DERR_NOTAVAILABLE (0x8876086A): "
                         "cannot present to the window: ", 0), 0u)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "one line: " << said;
}

// Limits a launcher or a server may run under. Memory shared with the X
// server is a file, which a file-size limit counts, and which a server under
// an address-space limit may refuse to map for a larger window: the program
// shows the scene all the same, through the next way of presenting, and has
// nothing to say.
TEST(UnderLimits, TheSceneShowsAtTheStartAndAfterAResize) {
    const struct {
        const char* what;
        std::string programLimit, serverLimit;
        int width, height;
    } cases[] = {
        {"no file may grow", "ulimit -f 0", "", 800, 600},
        {"files of up to 4 MB, and a window that outgrows them", "ulimit -f 4000", "", 1200, 900},
        {"a server that cannot map a larger window", "", "ulimit -v 244000", 1990, 1490},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OwnXServer server(24, 2400, 1800, {}, c.serverLimit);  // room for the largest window, whole
        ASSERT_TRUE(server.ready());
        XDesktop desktop(server.display().c_str());
        ASSERT_TRUE(desktop.open());
        Launch launch = program({.extraEnvironment = {"DISPLAY=" + server.display()}});
        if (!c.programLimit.empty()) launch.command = {"/bin/sh", "-c", c.programLimit + "; exec \"$0\"", VORLAN_PROGRAM};
        LaunchedProgram launched(launch);
        const XWindow window = windowShowingTheScene(desktop);
        ASSERT_NE(window, 0u) << launched.errors();
        desktop.resize(window, c.width, c.height);
        const Image drawn = [&] {  // the 800 x 600 back buffer, stretched over the new size
            OffscreenScene offscreen;
            offscreen.resizeClient(c.width, c.height);
            offscreen.drawFrame();
            return offscreen.presented();
        }();
        const auto seen = pictureOnce(desktop, window, [&](const Image& picture) {
            return picture.width == c.width && picture.height == c.height && sameColoursWithin(picture, drawn, 1, "");
        }, 5s);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->width, c.width);
        EXPECT_TRUE(sameColoursWithin(*seen, drawn, 1, "under-limits"));
        launched.kill(SIGTERM);
        EXPECT_EQ(launched.exitCode(2s), 0);
        EXPECT_EQ(launched.errors(), "") << "nothing to say: the scene kept showing";
    }
}

// Whatever leads nowhere, the program says so in one line of its own and fails.
TEST(WithoutADisplay, ProgramSaysSoInOneLineAndFails) {
    const struct {
        const char* what;
        std::vector<std::string> environment;
    } cases[] = {
        {"no display named", {"PATH=/usr/bin:/bin", "HOME=/nonexistent"}},
        {"an X display nobody serves", {"PATH=/usr/bin:/bin", "DISPLAY=:4242"}},
        {"a Wayland socket without XDG_RUNTIME_DIR", {"PATH=/usr/bin:/bin", "WAYLAND_DISPLAY=wayland-42"}},
        {"both, and neither there",
         {"PATH=/usr/bin:/bin", "DISPLAY=:4242", "WAYLAND_DISPLAY=/nonexistent/wayland-42"}},
    };
    for (const auto& c : cases) {
        LaunchedProgram launched(program({.environment = c.environment}));
        const auto code = launched.exitCode(5s);
        ASSERT_TRUE(code) << c.what;
        EXPECT_EQ(*code, 1) << c.what;
        const std::string said = launched.errors();
        EXPECT_EQ(said.rfind("vorlan: cannot open a window: no display", 0), 0u) << c.what << ": " << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.what << ", one line: " << said;
    }
}

// A launcher that has stopped reading what the program says still learns
// from the exit code that it failed: no death by SIGPIPE.
TEST(WithoutADisplay, ProgramFailsWithOneWhereNobodyReadsItsErrors) {
    LaunchedProgram launched(program({.environment = {"PATH=/usr/bin:/bin"}, .errorsUnread = true}));
    EXPECT_EQ(launched.exitCode(5s), 1);
}

}  // namespace
