// The Linux program as a Wayland client, under weston shown as a window on
// the tests' X display, so that what it draws can be looked at there.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cutting_wayland_proxy.h"
#include "display_servers.h"
#include "pictures.h"
#include "shell_command.h"
#include "silent_servers.h"
#include "window_checks.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

TEST(OnWayland, WindowShowsTheSceneAndATerminationSignalClosesItWithZero) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display for weston to show its output on";
    OwnWeston weston(OwnWeston::Output::XWindow, 1024, 768);
    ASSERT_TRUE(weston.ready()) << "weston did not start; see its log in " << weston.runtimeDirectory();
    XDesktop desktop;
    ASSERT_TRUE(desktop.open());
    XWindow output = 0;
    ASSERT_TRUE(waitFor([&] { return (output = desktop.find(OwnWeston::outputTitle)) != 0; }, 10s));

    LaunchedProgram program({.command = {VORLAN_PROGRAM},
                             .extraEnvironment = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + weston.socket(),
                                                  "XDG_RUNTIME_DIR=" + weston.runtimeDirectory(), thirdPartyLeaksIgnored},
                             .unsetEnvironment = {"DISPLAY"}});
    waitFor([&] {
        const auto picture = desktop.pixels(output);
        return picture && clientAreaIn(*picture);
    }, 10s);
    program.reportSinceLaunch("wayland: launch to first frame");
    std::optional<Image> client;
    const auto shown = pictureOnce(desktop, output, [&](const Image& picture) {
        client = clientAreaIn(picture);
        return client && client->width == 800 && client->height == 600 && showsTheScene(*client);
    }, 10s);
    ASSERT_TRUE(shown) << program.errors();
    if (!client || !showsTheScene(*client))
        std::printf("weston's output: %s\n", pictures::save(*shown, "wayland-output").c_str());
    ASSERT_TRUE(client) << "no yellow in weston's output";
    EXPECT_EQ(client->width, 800);
    EXPECT_EQ(client->height, 600);
    EXPECT_TRUE(showsTheScene(*client));

    program.kill(SIGTERM);
    EXPECT_EQ(program.exitCode(2s), 0) << program.errors();
}

// A compositor with no seat, as a kiosk with no keyboard or pointer has: SDL
// 2 releases up to 2.28 at least crash as they start there. The program shows
// its window where its SDL is known not to, and otherwise says why in one line.
TEST(OnWaylandWithoutASeat, ProgramRunsOrSaysWhyButNeverCrashes) {
    OwnWeston weston(OwnWeston::Output::Headless, 800, 600);
    ASSERT_TRUE(weston.ready()) << "weston did not start; see its log in " << weston.runtimeDirectory();
    const std::string refused = "vorlan: cannot open a window: no display available (";
    const std::string why = "the Wayland compositor at WAYLAND_DISPLAY=" + weston.socket() + " has no seat";
    const struct {
        const char* how;
        std::vector<std::string> videoDriver;  // set, or taken out where empty
    } cases[] = {
        {"the environment leads to it", {}},
        {"the user names it", {"SDL_VIDEODRIVER=wayland"}},
        {"the user names it before X11, which is not there", {"SDL_VIDEODRIVER=wayland,x11"}},
        {"set but empty", {"SDL_VIDEODRIVER="}},
    };
    for (const auto& [how, videoDriver] : cases) {
        SCOPED_TRACE(how);
        Launch launch{.command = {VORLAN_PROGRAM},
                      .extraEnvironment = {"WAYLAND_DISPLAY=" + weston.socket(),
                                           "XDG_RUNTIME_DIR=" + weston.runtimeDirectory(), thirdPartyLeaksIgnored},
                      .unsetEnvironment = {"DISPLAY"}};
        if (videoDriver.empty()) launch.unsetEnvironment.push_back("SDL_VIDEODRIVER");
        launch.extraEnvironment.insert(launch.extraEnvironment.end(), videoDriver.begin(), videoDriver.end());
        LaunchedProgram program(launch);
        const auto exitCode = program.exitCode(2s);
        if (!exitCode) {  // an SDL that starts without a seat
            program.kill(SIGTERM);
            EXPECT_EQ(program.exitCode(2s), 0) << program.errors();
            continue;
        }
        EXPECT_EQ(*exitCode, 1) << "128 + 11 is a crash; it said: " << program.errors();
        const std::string said = program.errors();
        EXPECT_EQ(said.rfind(refused, 0), 0u) << said;
        EXPECT_NE(said.find(why), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

// A compositor that has stopped answering (stopped, hung) is not waited for
// for ever: beside a working X display the program shows its window there
// without asking the compositor anything; alone, it gives up on it and says
// so; and a close signal while it waits ends it with 0.
TEST(OnAHungCompositor, ProgramNeverWaitsForItForEver) {
    OwnWeston weston(OwnWeston::Output::Headless, 800, 600);
    ASSERT_TRUE(weston.ready()) << "weston did not start; see its log in " << weston.runtimeDirectory();
    weston.signal(SIGSTOP);
    const std::vector<std::string> hung = {"WAYLAND_DISPLAY=" + weston.socket(),
                                           "XDG_RUNTIME_DIR=" + weston.runtimeDirectory()};
    if (std::getenv("DISPLAY")) {
        SCOPED_TRACE("beside a working X display");
        XDesktop desktop;
        ASSERT_TRUE(desktop.open());
        LaunchedProgram program({.command = {VORLAN_PROGRAM}, .extraEnvironment = hung, .unsetEnvironment = {"SDL_VIDEODRIVER"}});
        EXPECT_TRUE(waitFor([&] { return desktop.find(title) != 0; }, 5s)) << program.errors();
        program.kill(SIGTERM);
        EXPECT_EQ(program.exitCode(2s), 0) << program.errors();
    }
    {
        SCOPED_TRACE("alone");
        LaunchedProgram program({.command = {VORLAN_PROGRAM}, .extraEnvironment = hung,
                                 .unsetEnvironment = {"DISPLAY", "SDL_VIDEODRIVER"}});
        EXPECT_EQ(program.exitCode(5s), 1);
        const std::string said = program.errors();
        EXPECT_EQ(said, "vorlan: cannot open a window: no display available (no display server answers at "
                        "WAYLAND_DISPLAY=" + weston.socket() + ")\n");
    }
    {
        SCOPED_TRACE("closed while it waits");
        LaunchedProgram program({.command = {VORLAN_PROGRAM}, .extraEnvironment = hung,
                                 .unsetEnvironment = {"DISPLAY", "SDL_VIDEODRIVER"}});
        std::this_thread::sleep_for(300ms);
        program.kill(SIGTERM);
        EXPECT_EQ(program.exitCode(2s), 0) << program.errors();
    }
    weston.signal(SIGCONT);
}

// The sizes of the buffers a Wayland client attached to its window's own
// surface (the one made an xdg_surface; decorations have surfaces of their
// own), from libwayland's trace of what the client sent (WAYLAND_DEBUG=client;
// libwayland 1.21 names objects wl_surface@29, later ones wl_surface#29).
// Ids are used again once freed, so each is read as it stood then.
std::vector<std::pair<int, int>> buffersAttachedToTheWindow(const std::string& trace) {
    static const std::regex created(
        R"(-> wl_shm_pool[@#]\d+\.create_buffer\(new id wl_buffer[@#](\d+), -?\d+, (\d+), (\d+),)");
    static const std::regex role(
        R"(-> xdg_wm_base[@#]\d+\.get_xdg_surface\(new id xdg_surface[@#]\d+, wl_surface[@#](\d+)\))");
    static const std::regex attached(R"(-> wl_surface[@#](\d+)\.attach\(wl_buffer[@#](\d+),)");
    std::map<std::string, std::pair<int, int>> sizes;
    std::string window;
    std::vector<std::pair<int, int>> found;
    std::istringstream lines(trace);
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, match, created))
            sizes[match[1]] = {std::stoi(match[2]), std::stoi(match[3])};
        else if (std::regex_search(line, match, role))
            window = match[1];
        else if (std::regex_search(line, match, attached) && match[1] == window && sizes.count(match[2]))
            found.push_back(sizes[match[2]]);
    }
    return found;
}

// Every buffer of shared memory the trace attaches to the window's surface
// is `width` x `height`, and there is one.
void expectEveryBufferAttachedIs(const std::string& trace, int width, int height) {
    const auto attached = buffersAttachedToTheWindow(trace);
    ASSERT_FALSE(attached.empty()) << "no buffer of shared memory attached to the window's surface";
    for (const auto& size : attached) EXPECT_EQ(size, std::make_pair(width, height));
}

// The program on a compositor that shows it, launched in turn: through the
// compositor's socket, or through a connection the compositor handed over
// (WAYLAND_SOCKET), as a compositor starting a client does.
template <int outputWidth, int outputHeight>
class OnWestonShownAt : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display for weston to show its output on";
        ASSERT_TRUE(weston.ready()) << "weston did not start; see its log in " << weston.runtimeDirectory();
        ASSERT_TRUE(desktop.open());
        ASSERT_TRUE(waitFor([&] { return (output = desktop.find(OwnWeston::outputTitle)) != 0; }, 10s));
    }
    bool showsTheProgram() {
        return waitFor([&] {
            const auto picture = desktop.pixels(output);
            const auto client = picture ? clientAreaIn(*picture) : std::nullopt;
            return client && showsTheScene(*client);
        }, 10s);
    }
    // Whether the program showed the scene before it ended, if it did, in 30 s.
    bool showsTheSceneUnlessItEnds(LaunchedProgram& program) {
        bool shown = false;
        waitFor([&] {
            if (program.exitCode(0ms)) return true;
            const auto picture = desktop.pixels(output);
            const auto client = picture ? clientAreaIn(*picture) : std::nullopt;
            return shown = client && showsTheScene(*client);
        }, 30s);
        return shown;
    }
    // Shown, then closed by a termination signal with 0, nothing said, and
    // gone from the output: the next program started is not taken for shown
    // (and signalled before it runs) by this one's picture.
    void expectShownAndClosedInSilence(LaunchedProgram& program) {
        EXPECT_TRUE(showsTheProgram()) << program.errors();
        program.kill(SIGTERM);
        EXPECT_EQ(program.exitCode(5s), 0) << program.errors();
        EXPECT_EQ(program.errors(), "");
        EXPECT_TRUE(waitFor([&] {
            const auto picture = desktop.pixels(output);
            return picture && !clientAreaIn(*picture);
        }, 10s));
    }
    // The program on weston through `proxy`, with no box to say a failure in.
    Launch throughProxy(const CuttingWaylandProxy& proxy) const {
        return {.command = {VORLAN_PROGRAM},
                .extraEnvironment = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + proxy.socket(),
                                     "XDG_RUNTIME_DIR=" + weston.runtimeDirectory(), pathWhere(Zenity::Missing),
                                     thirdPartyLeaksIgnored},
                .unsetEnvironment = {"DISPLAY", "WAYLAND_DEBUG"}};
    }
    OwnWeston weston{OwnWeston::Output::XWindow, outputWidth, outputHeight};
    XDesktop desktop;
    XWindow output = 0;
};
using OnWestonShown = OnWestonShownAt<1024, 768>;
// Smaller than the program's 800 x 600 window.
using OnASmallWestonOutput = OnWestonShownAt<400, 300>;

// A window larger than the outputs together can show no more pixels than
// they have: its picture is drawn at their size, its shape kept, for the
// compositor to stretch over it (drawn whole, a window of 16000 x 16000 takes
// a gigabyte a buffer).
TEST_F(OnASmallWestonOutput, TheWindowsPictureIsDrawnNoLargerThanTheOutput) {
    LaunchedProgram program({.command = {VORLAN_PROGRAM},
                             .extraEnvironment = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + weston.socket(),
                                                  "XDG_RUNTIME_DIR=" + weston.runtimeDirectory(),
                                                  "WAYLAND_DEBUG=client", thirdPartyLeaksIgnored},
                             .unsetEnvironment = {"DISPLAY"}});
    // Only part of the window is on the output: the scene's yellow, not the whole scene.
    EXPECT_TRUE(waitFor([&] {
        const auto picture = desktop.pixels(output);
        return picture && clientAreaIn(*picture);
    }, 30s)) << "no yellow in weston's output";
    program.kill(SIGTERM);
    EXPECT_EQ(program.exitCode(2s), 0);
    expectEveryBufferAttachedIs(program.errors(), 400, 300);
}

// An output at scale 2, as a laptop's screen at 200 %: the window is 800 x
// 600 of the compositor's logical pixels, and its picture is drawn in 1600 x
// 1200 of the output's own (every buffer the window's surface gets), each
// of the program's pixels two by two: the scene's colours alone, the axes
// two pixels thick, no blending filter over it.
TEST(OnAScaledWestonOutput, TheWindowsPictureIsDrawnInTheOutputsPixels) {
    OwnXServer server(24, 2400, 1800);
    ASSERT_TRUE(server.ready());
    XDesktop desktop(server.display().c_str());
    ASSERT_TRUE(desktop.open());
    OwnWeston weston(OwnWeston::Output::XWindow, 1000, 750, 2, server.display());
    ASSERT_TRUE(weston.ready()) << "weston did not start; see its log in " << weston.runtimeDirectory();
    XWindow output = 0;
    ASSERT_TRUE(waitFor([&] { return (output = desktop.find(OwnWeston::outputTitle)) != 0; }, 10s));
    LaunchedProgram program({.command = {VORLAN_PROGRAM},
                             .extraEnvironment = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + weston.socket(),
                                                  "XDG_RUNTIME_DIR=" + weston.runtimeDirectory(),
                                                  "WAYLAND_DEBUG=client", thirdPartyLeaksIgnored},
                             .unsetEnvironment = {"DISPLAY"}});
    const Image drawn = drawnAt(1600, 1200);
    // NOTE: Debian 13's weston draws its pointer over the window, whatever
    // X's pointer does: what differs may be one box of its size (32 x 32 at
    // scale 1), and nothing else.
    const auto sameButThePointer = [&](const Image& client) {
        if (client.width != drawn.width || client.height != drawn.height) return false;
        int left = client.width, right = -1, top = client.height, bottom = -1;
        for (int y = 0; y < client.height; ++y)
            for (int x = 0; x < client.width; ++x)
                if (client.at(x, y) != drawn.at(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return right < 0 || (right - left < 64 && bottom - top < 64);
    };
    std::optional<Image> client;
    const auto shown = pictureOnce(desktop, output, [&](const Image& picture) {
        client = clientAreaIn(picture);
        return client && sameButThePointer(*client);
    }, 30s);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(client) << "no yellow in weston's output";
    EXPECT_EQ(client->width, 1600);
    EXPECT_EQ(client->height, 1200);
    EXPECT_TRUE(sameButThePointer(*client)) << "shown: " << pictures::save(*client, "wayland-scaled-client")
                                            << ", drawn: " << pictures::save(drawn, "wayland-scaled-drawn");
    program.kill(SIGTERM);
    EXPECT_EQ(program.exitCode(2s), 0);
    expectEveryBufferAttachedIs(program.errors(), 1600, 1200);
}

// The same on a second compositor, wlroots' sway, its output at scale 2
// and at 1.5: the window floats at 800 x 600 of its logical pixels, drawn
// in as many more of the output's as its scale; resized by sway's command,
// it keeps the scene's proportions in the new size's pixels; moved to an
// output of scale 1, it is drawn in that one's; closed by sway, it ends
// with 0.
TEST(OnAScaledSwayOutput, TheWindowIsDrawnInItsOutputsPixelsResizedMovedAndClosed) {
    const bool installed = std::filesystem::exists("/usr/bin/sway") && std::filesystem::exists("/usr/bin/grim");
    ::needs(installed, "sway and grim", "scripts/install-deps test installs them");
    if (IsSkipped()) return;
    const struct {
        double scale;
        int outputWidth, outputHeight;  // in its own pixels, 1000 x 800 logical
    } cases[] = {{2, 2000, 1600}, {1.5, 1500, 1200}};
    for (const auto& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale));
        OwnSway sway(c.outputWidth, c.outputHeight, c.scale);
        ASSERT_TRUE(sway.ready()) << "sway did not start; see its log in " << sway.runtimeDirectory();
        LaunchedProgram program({.command = {VORLAN_PROGRAM},
                                 .extraEnvironment = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + sway.socket(),
                                                      "XDG_RUNTIME_DIR=" + sway.runtimeDirectory(),
                                                      thirdPartyLeaksIgnored},
                                 .unsetEnvironment = {"DISPLAY"}});
        const auto showsAt = [&](int width, int height, double scale, const char* output = "HEADLESS-1") {
            const Image drawn = drawnAt(int(width * scale), int(height * scale));
            std::optional<Image> client;
            const bool shown = waitFor([&] {
                const auto picture = sway.picture(output);
                client = picture ? clientAreaIn(*picture) : std::nullopt;
                return client && *client == drawn;
            }, 30s);
            if (!shown && client)
                ADD_FAILURE() << "shown: " << pictures::save(*client, "sway-scaled-client")
                              << ", drawn: " << pictures::save(drawn, "sway-scaled-drawn");
            return shown;
        };
        EXPECT_TRUE(showsAt(800, 600, c.scale)) << program.errors();
        ASSERT_TRUE(sway.command("[title=\"^Vorlan\"] resize set 600 300"));
        EXPECT_TRUE(showsAt(600, 300, c.scale)) << program.errors();
        ASSERT_TRUE(sway.command("[title=\"^Vorlan\"] move to output HEADLESS-2"));
        EXPECT_TRUE(showsAt(600, 300, 1, "HEADLESS-2")) << program.errors();
        ASSERT_TRUE(sway.command("[title=\"^Vorlan\"] kill"));
        EXPECT_EQ(program.exitCode(10s), 0) << program.errors();
    }
}

// The bytes of the program's client-area memory it has mapped, as the
// kernel lists them: what it keeps for its window's buffers.
std::size_t clientAreaMemory(pid_t program) {
    std::ifstream maps("/proc/" + std::to_string(program) + "/maps");
    std::size_t bytes = 0;
    for (std::string line; std::getline(maps, line);) {
        if (line.find("/memfd:vorlan client area") == std::string::npos) continue;
        unsigned long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2) bytes += to - from;
    }
    return bytes;
}

// Resized far beyond its outputs, the window's buffers stay the outputs'
// size at most; shrunk again, the memory of the large ones is given back
// while the scene stands still, and the scene shows at the new size.
TEST(OnASwayOutput, AWindowFarLargerThanItsOutputsStaysBoundedAndGivesItsMemoryBackWhenShrunk) {
    const bool installed = std::filesystem::exists("/usr/bin/sway") && std::filesystem::exists("/usr/bin/grim");
    ::needs(installed, "sway and grim", "scripts/install-deps test installs them");
    if (IsSkipped()) return;
    OwnSway sway(1600, 1200, 1);
    ASSERT_TRUE(sway.ready()) << "sway did not start; see its log in " << sway.runtimeDirectory();
    LaunchedProgram program({.command = {VORLAN_PROGRAM},
                             .extraEnvironment = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + sway.socket(),
                                                  "XDG_RUNTIME_DIR=" + sway.runtimeDirectory(), thirdPartyLeaksIgnored},
                             .unsetEnvironment = {"DISPLAY"}});
    const auto shows = [&](int width, int height) {
        const Image drawn = drawnAt(width, height);
        return waitFor([&] {
            const auto picture = sway.picture();
            const auto client = picture ? clientAreaIn(*picture) : std::nullopt;
            return client && *client == drawn;
        }, 30s);
    };
    ASSERT_TRUE(shows(800, 600)) << program.errors();
    // Both outputs side by side: 2600 x 1200 pixels, three buffers of it at most.
    const std::size_t outputsBuffers = 3 * std::size_t(2600) * 1200 * 4;
    ASSERT_TRUE(sway.command("[title=\"^Vorlan\"] resize set 12000 9000"));
    std::size_t large = 0;
    EXPECT_TRUE(waitFor([&] { return (large = clientAreaMemory(program.pid())) > 3 * std::size_t(800) * 600 * 4; }, 30s))
        << large << " bytes at 12000 x 9000; " << program.errors();
    std::this_thread::sleep_for(1s);  // every frame of the new size drawn
    large = clientAreaMemory(program.pid());
    EXPECT_LE(large, outputsBuffers);
    ASSERT_TRUE(sway.command("[title=\"^Vorlan\"] resize set 400 300"));
    EXPECT_TRUE(shows(400, 300)) << program.errors();
    const std::size_t smallBuffers = 3 * std::size_t(400) * 300 * 4;
    std::size_t kept = 0;
    EXPECT_TRUE(waitFor([&] { return (kept = clientAreaMemory(program.pid())) <= smallBuffers; }, 10s))
        << kept << " bytes kept at 400 x 300, " << large << " at the largest";
    ASSERT_TRUE(sway.command("[title=\"^Vorlan\"] kill"));
    EXPECT_EQ(program.exitCode(10s), 0) << program.errors();
}

// Without a library's data: no EGL driver (an empty dri folder), where SDL
// 2.26 makes Wayland windows only through EGL, or no keyboard data for
// xkbcommon (XKB_CONFIG_ROOT naming nothing), without which SDL 2.26 cannot
// start on Wayland. The program says so in one line of its own, naming what
// is missing, not after Mesa's or xkbcommon's own words; an SDL that copes
// shows the scene, with nothing said.
TEST_F(OnWestonShown, WithoutALibrarysDataItSaysSoInOneLineOfItsOwnOrShowsTheScene) {
    char drivers[] = "/tmp/vorlan-no-dri-XXXXXX";
    ASSERT_TRUE(mkdtemp(drivers));
    const struct {
        const char* what;
        std::string setting;
        const char* quieting;  // the program's setting that keeps the library's words off stderr
        const char* begins;
        std::vector<const char*> names;
    } cases[] = {
        {"no EGL driver", std::string("LIBGL_DRIVERS_PATH=") + drivers, "EGL_LOG_LEVEL",
         "vorlan: cannot create the window: ", {"EGL", "libegl-mesa0"}},
        {"no keyboard data", "XKB_CONFIG_ROOT=/nonexistent", "XKB_LOG_LEVEL", "vorlan: cannot open a window: ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LaunchedProgram program({.command = {VORLAN_PROGRAM},
                                 .extraEnvironment = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + weston.socket(),
                                                      "XDG_RUNTIME_DIR=" + weston.runtimeDirectory(), c.setting,
                                                      pathWhere(Zenity::Missing), thirdPartyLeaksIgnored},
                                 .unsetEnvironment = {"DISPLAY", c.quieting}});
        const bool shown = showsTheSceneUnlessItEnds(program);
        const std::string said = program.errors();
        if (shown) {
            program.kill(SIGTERM);
            EXPECT_EQ(program.exitCode(5s), 0);
            EXPECT_EQ(said + program.errors(), "");
            continue;
        }
        EXPECT_EQ(program.exitCode(0ms), 1);
        EXPECT_EQ(said.rfind(c.begins, 0), 0u) << said;
        for (const char* name : c.names) EXPECT_NE(said.find(name), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    std::filesystem::remove(drivers);
}

// A compositor that drops the program while it starts (it crashed, or
// dropped the client): the connection cut after the compositor's first N
// messages, on the program's own first look at it, or on SDL's, before the
// window and its frame are made and as they are. Each ends with 1 and one
// line of the program's, within a few seconds: no crash of SDL's, no wait
// spinning on the dead connection, no reason that blames EGL.
TEST_F(OnWestonShown, ACompositorThatDropsTheProgramAsItStartsEndsItWithOneAndALine) {
    const std::string proxied = "WAYLAND_DISPLAY=wayland-cutting-proxy";
    const struct {
        int connection;  // 0: the program's own look; 1: SDL's
        std::vector<int> messages;
        std::string said;
    } cases[] = {
        {0, {0, 1, 8}, "vorlan: cannot open a window: no display available (the Wayland compositor at " + proxied +
                           " closed the connection as the program started)\n"},
        // Its reason is the start's, or, where SDL got past the start first
        // (SDL 2.32 does, sooner), libwayland's.
        {1, {0, 1, 2, 3, 8, 16, 32, 48, 64, 96, 128, 160, 192}, "vorlan: lost the connection to the Wayland compositor at " + proxied + ": "},
    };
    for (const auto& c : cases)
        for (const int messages : c.messages) {
            SCOPED_TRACE("connection " + std::to_string(c.connection) + " cut after " + std::to_string(messages) +
                         " messages");
            CuttingWaylandProxy proxy(weston.runtimeDirectory(), weston.socket(), c.connection, messages);
            ASSERT_TRUE(proxy.listening());
            LaunchedProgram program(throughProxy(proxy));
            EXPECT_EQ(program.exitCode(15s), 1);
            EXPECT_TRUE(proxy.cut());
            const std::string said = program.errors();
            EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
}

// A compositor that sends, as the program starts, what libwayland cannot
// read, and then nothing more, the connection left open (a compositor of a
// protocol this libwayland does not know): libwayland gives up on the
// connection while its socket stays open. Each ends with 1 and one line of
// the program's, within a few seconds: no crash of SDL's, no wait spinning
// on the connection libwayland has given up on, the line in libwayland's
// words for what it could not read.
TEST_F(OnWestonShown, ACompositorThatSaysWhatCannotBeReadAsItStartsEndsItWithOneAndALine) {
    for (const int messages : {0, 1, 2, 3, 8, 16, 32, 48, 64, 96, 128, 160, 192}) {
        SCOPED_TRACE("unreadable after " + std::to_string(messages) + " messages");
        CuttingWaylandProxy proxy(weston.runtimeDirectory(), weston.socket(), 1, messages,
                                  CuttingWaylandProxy::Cut::Unreadable);
        ASSERT_TRUE(proxy.listening());
        LaunchedProgram program(throughProxy(proxy));
        EXPECT_EQ(program.exitCode(15s), 1);
        EXPECT_TRUE(proxy.cut());
        // In libwayland's words for what it could not read: the error it
        // keeps is whatever call failed last.
        const std::string said = program.errors();
        EXPECT_EQ(said.rfind("vorlan: lost the connection to the Wayland compositor at WAYLAND_DISPLAY=" +
                                 proxy.socket() + ": libwayland gave up on it: ",
                             0),
                  0u)
            << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

// A compositor that ends the program's connection with a protocol error
// while the scene shows (it refused a request): the program ends with 1 and
// one line of its own that carries the compositor's words, not libwayland's
// line before it.
TEST_F(OnWestonShown, AProtocolErrorEndsTheProgramWithOneLineThatSaysIt) {
    CuttingWaylandProxy proxy(weston.runtimeDirectory(), weston.socket(), 1, std::numeric_limits<int>::max());
    ASSERT_TRUE(proxy.listening());
    LaunchedProgram program({.command = {VORLAN_PROGRAM},
                             .extraEnvironment = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + proxy.socket(),
                                                  "XDG_RUNTIME_DIR=" + weston.runtimeDirectory(),
                                                  pathWhere(Zenity::Missing), thirdPartyLeaksIgnored},
                             .unsetEnvironment = {"DISPLAY", "WAYLAND_DEBUG"}});
    ASSERT_TRUE(showsTheProgram()) << program.errors();
    proxy.endWithProtocolError("the test refuses it");
    EXPECT_EQ(program.exitCode(10s), 1);
    // libwayland names the object wl_display@1, or from 1.23 on wl_display#1.
    const std::string said = program.errors();
    EXPECT_TRUE(std::regex_match(said, std::regex("vorlan: lost the connection to the Wayland compositor at "
                                                  "WAYLAND_DISPLAY=" + proxy.socket() +
                                                  ": it ended the connection for a protocol error: "
                                                  "wl_display[@#]1: error 1: the test refuses it\n")))
        << said;
}

// Limits a shell sets before it starts the program, its frame drawn by the
// program: too few descriptors end it with 1 and one line of its own (no
// spin, no libwayland's words), and a soft limit it can raise shows the
// scene; a file-size limit the picture crosses is the reason the device
// cannot be made, no crash of Mesa's.
TEST_F(OnWestonShown, UnderALimitItShowsTheSceneOrSaysWhyInOneLine) {
    const struct {
        std::string limit;
        bool shows;
        std::string said;  // how the line begins
    } cases[] = {
        {"ulimit -Sn 6", true, ""},  // a soft limit the program can raise
        // sh's blocks are 512 bytes: the 800 x 600 picture takes 1875 KB.
        {"ulimit -f 4000", true, ""},
        {"ulimit -f 1000", false,
         "vorlan: cannot create the Direct3D 9 device: D3DERR_NOTAVAILABLE (0x8876086A): cannot present to the window: "
         "no window surface and no renderer (the file-size limit (ulimit -f, 500 KB) is less than the window's picture "
         "(1875 KB), which goes to the Wayland compositor in a file)\n"},
    };
    // Too few descriptors, each limit up to the one a window needs: it ends
    // at once with 1, said in the program's one line, where the dynamic
    // loader and a sanitizer's runtime (which wants descriptors of its own)
    // have not said theirs first.
    int saidAlone = 0;
    for (int limit = 4; limit < 16; ++limit) {
        SCOPED_TRACE("ulimit -n " + std::to_string(limit));
        LaunchedProgram program({.command = {"/bin/sh", "-c", "ulimit -n " + std::to_string(limit) + " && exec \"$0\"",
                                             VORLAN_PROGRAM},
                                 .extraEnvironment = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + weston.socket(),
                                                      "XDG_RUNTIME_DIR=" + weston.runtimeDirectory(),
                                                      pathWhere(Zenity::Missing), thirdPartyLeaksIgnored},
                                 .unsetEnvironment = {"DISPLAY"}});
        const auto code = program.exitCode(10s);
        ASSERT_TRUE(code) << "held";
        EXPECT_NE(*code, 0);
        const std::string said = program.errors();
        if (said.rfind("vorlan: ", 0) != 0 || std::count(said.begin(), said.end(), '\n') != 1) continue;
        ++saidAlone;
        EXPECT_EQ(*code, 1);
        EXPECT_EQ(said, "vorlan: cannot open a window: no display available (only " + std::to_string(limit) +
                            " files may be open at once (ulimit -n " + std::to_string(limit) +
                            "), fewer than the 16 a Wayland window needs)\n");
    }
    EXPECT_GT(saidAlone, 0) << "the program never said it alone";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        LaunchedProgram program({.command = {"/bin/sh", "-c", c.limit + " && exec \"$0\"", VORLAN_PROGRAM},
                                 .extraEnvironment = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + weston.socket(),
                                                      "XDG_RUNTIME_DIR=" + weston.runtimeDirectory(),
                                                      pathWhere(Zenity::Missing), thirdPartyLeaksIgnored},
                                 .unsetEnvironment = {"DISPLAY"}});
        if (c.shows) {
            EXPECT_TRUE(showsTheProgram()) << program.errors();
            program.kill(SIGTERM);
            EXPECT_EQ(program.exitCode(5s), 0) << program.errors();
            EXPECT_EQ(program.errors(), "");
        } else {
            EXPECT_EQ(program.exitCode(10s), 1);
            const std::string said = program.errors();
            EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
    }
}

// A limit on processes (ulimit -u) that leaves no thread, one, or two to
// spare (libdecor's cairo plugin had GLib abort the program there, as Pango
// started its fonts' threads): the scene shows, and nothing is said.
// Root is held to no such limit: the program runs as nobody.
TEST_F(OnWestonShown, UnderALimitOnProcessesItShowsTheScene) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can run the program as another user, held to the limit";
    // The compositor's socket is root's: nobody is let in.
    ASSERT_EQ(chmod(weston.runtimeDirectory().c_str(), 0755), 0);
    ASSERT_EQ(chmod((weston.runtimeDirectory() + "/" + weston.socket()).c_str(), 0777), 0);
    // Nobody's home, for the font cache Fontconfig writes, and the program,
    // which a build tree under root's home would keep from nobody.
    char home[] = "/tmp/vorlan-nobody-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    ASSERT_EQ(chown(home, 65534, 65534), 0);
    const std::string copy = std::string(home) + "/vorlan";
    ASSERT_TRUE(std::filesystem::copy_file(VORLAN_PROGRAM, copy));
    for (const int processes : {1, 2, 3, 4}) {
        SCOPED_TRACE("prlimit --nproc=" + std::to_string(processes));
        LaunchedProgram program({.command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                             "/usr/bin/prlimit", "--nproc=" + std::to_string(processes), copy},
                                 .extraEnvironment = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + weston.socket(),
                                                      "XDG_RUNTIME_DIR=" + weston.runtimeDirectory(),
                                                      std::string("HOME=") + home, pathWhere(Zenity::Missing),
                                                      thirdPartyLeaksIgnored},
                                 .unsetEnvironment = {"DISPLAY"}});
        expectShownAndClosedInSilence(program);
    }
    std::filesystem::remove_all(home);
}

// The frame around the client area in a picture of an output: the bar's
// band right above it, and the border's column left of it.
struct FrameSeen {
    bool bar = false;          // of one colour at both ends, not the scene's
    bool lettersOnIt = false;  // other pixels in the band, left of its buttons
    bool border = false;       // of the bar's colour, beside the client area
};

FrameSeen frameAround(const Image& output, const PlaceInPicture& client, int scale) {
    constexpr int barHeight = 24, buttons = 3;
    const int barY = client.y - barHeight / 2 * scale;
    if (barY < 0) return {};
    const std::uint32_t colour = output.at(client.x + 2 * scale, barY);
    FrameSeen seen;
    seen.bar = colour != pictures::yellow && output.at(client.x + client.width - 2 * scale, client.y - 2 * scale) == colour;
    int others = 0;
    for (int y = client.y - 20 * scale; y < client.y - 4 * scale; ++y)
        for (int x = client.x; x < client.x + client.width - buttons * barHeight * scale; ++x)
            others += output.at(x, y) != colour;
    seen.lettersOnIt = others > 100 * scale * scale;
    const int borderX = client.x - 2 * scale;
    seen.border = borderX >= 0 && output.at(borderX, client.y + client.height / 2) == colour;
    return seen;
}

// Where the compositor draws no frames, as weston, the window has the
// program's own: a bar above the client area with the title's letters, and
// a border. By it a person moves the window, maximises it with a double
// click (the bar then over the top of the client area, and no border) and
// restores it with its button, resizes it from a corner (the scene's
// proportions kept), and closes it with its button: 0, nothing said. At
// scales 1 and 2 (the frame drawn in the output's pixels), and with SDL told
// to prefer libdecor, which the program's frame stands in for.
TEST(OnWestonWithTheProgramsFrame, APersonMovesMaximisesRestoresResizesAndClosesTheWindowByIt) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display for weston to show its output on";
    const struct {
        const char* what;
        int scale;
        std::vector<std::string> environment;
    } cases[] = {
        {"SDL's defaults", 1, {}},
        {"at scale 2", 2, {}},
        {"SDL told to prefer libdecor", 1,
         {"SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR=1", "SDL_VIDEO_WAYLAND_PREFER_LIBDECOR=1"}},
    };
    constexpr int outputWidth = 1200, outputHeight = 900, bar = 24, border = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int s = c.scale;
        // Room beside the output for the pointer to come into it from.
        OwnXServer server(24, outputWidth * s + 64, outputHeight * s);
        ASSERT_TRUE(server.ready());
        XDesktop desktop(server.display().c_str());
        ASSERT_TRUE(desktop.open());
        OwnWeston weston(OwnWeston::Output::XWindow, outputWidth, outputHeight, s, server.display());
        ASSERT_TRUE(weston.ready()) << "weston did not start; see its log in " << weston.runtimeDirectory();
        XWindow output = 0;
        ASSERT_TRUE(waitFor([&] { return (output = desktop.find(OwnWeston::outputTitle)) != 0; }, 10s));
        Launch launch{.command = {VORLAN_PROGRAM},
                      .extraEnvironment = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + weston.socket(),
                                           "XDG_RUNTIME_DIR=" + weston.runtimeDirectory(), pathWhere(Zenity::Missing),
                                           thirdPartyLeaksIgnored},
                      .unsetEnvironment = {"DISPLAY", "SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR",
                                           "SDL_VIDEO_WAYLAND_PREFER_LIBDECOR"}};
        launch.extraEnvironment.insert(launch.extraEnvironment.end(), c.environment.begin(), c.environment.end());
        LaunchedProgram program(launch);
        // The client area once `accept` holds for it, the pointer out of its
        // way on weston's panel (weston draws it where it was last), or left
        // where it is.
        std::optional<PlaceInPicture> client;
        std::optional<Image> picture;
        enum class Pointer { Away, Stays };
        const auto clientOnce = [&](const std::function<bool(const Image&, const PlaceInPicture&)>& accept,
                                    Pointer pointer = Pointer::Away) {
            if (pointer == Pointer::Away) desktop.point(output, outputWidth * s / 2, 1);
            const auto accepted = [&](const Image& seen) { return (client = clientAreaPlaceIn(seen)) && accept(seen, *client); };
            picture = pictureOnce(desktop, output, accepted, 15s);
            return picture && accepted(*picture);
        };
        // `width` x `height` of the output's pixels, give or take one of the program's.
        const auto sized = [s](const PlaceInPicture& place, int width, int height) {
            return std::abs(place.width - width * s) <= s && std::abs(place.height - height * s) <= s;
        };
        // At that size, in the frame: its bar with the letters, and its border.
        const auto framedAt = [&](int width, int height) {
            return [&, width, height](const Image& seen, const PlaceInPicture& place) {
                const FrameSeen frame = frameAround(seen, place, s);
                return sized(place, width, height) && frame.bar && frame.lettersOnIt && frame.border;
            };
        };
        const auto save = [&](const char* name) { return picture ? pictures::save(*picture, name) : "no picture"; };
        ASSERT_TRUE(clientOnce(framedAt(800, 600))) << save("wayland-frame") << program.errors();

        // Moved by the bar, towards the output's middle.
        const PlaceInPicture before = *client;
        const int dx = (before.x > 200 * s ? -40 : 40) * s, dy = (before.y > 180 * s ? -40 : 40) * s;
        desktop.drag(output, before.x + 100 * s, before.y - bar / 2 * s, before.x + 100 * s + dx,
                     before.y - bar / 2 * s + dy);
        EXPECT_TRUE(clientOnce([&](const Image& seen, const PlaceInPicture& moved) {
            return std::abs(moved.x - (before.x + dx)) <= s && std::abs(moved.y - (before.y + dy)) <= s &&
                   framedAt(800, 600)(seen, moved);
        })) << "not moved: " << save("wayland-frame-moved");

        // Dragged up to the top of the work area, below weston's panel, and
        // maximised by a double click on the bar: as wide as the output, the
        // bar over the client area's top, no border. The bar lies under the
        // pointer still, moved with the window: the pointer slides along it
        // to its restore button, which restores the window.
        constexpr int panel = 32;
        const int grabX = client->x + 100 * s, topBarY = (panel + border + bar / 2) * s;
        desktop.drag(output, grabX, client->y - bar / 2 * s, grabX, topBarY);
        ASSERT_TRUE(clientOnce([&](const Image& seen, const PlaceInPicture& moved) {
            return std::abs(moved.y - (panel + border + bar) * s) <= s && framedAt(800, 600)(seen, moved);
        })) << "not at the top: " << save("wayland-frame-at-the-top");
        desktop.click(output, grabX, topBarY, 2);
        ASSERT_TRUE(clientOnce([&](const Image& seen, const PlaceInPicture& maximized) {
            const FrameSeen frame = frameAround(seen, maximized, s);
            return maximized.width == outputWidth * s && maximized.height > 600 * s && frame.bar &&
                   frame.lettersOnIt && !frame.border;
        }, Pointer::Stays)) << "not maximised: " << save("wayland-frame-maximised");
        desktop.slideAndClick(output, grabX, topBarY, client->x + client->width - bar * 3 / 2 * s,
                              client->y - bar / 2 * s);
        ASSERT_TRUE(clientOnce(framedAt(800, 600))) << "not restored: " << save("wayland-frame-restored");

        // Resized from the border's bottom right corner: the scene keeps its proportions.
        const int cornerX = client->x + client->width + 2 * s, cornerY = client->y + client->height + 2 * s;
        desktop.drag(output, cornerX, cornerY, cornerX - 100 * s, cornerY - 60 * s);
        EXPECT_TRUE(clientOnce(framedAt(700, 540))) << "not resized: " << save("wayland-frame-resized");
        if (const auto resized = clientAreaIn(*picture)) {
            EXPECT_TRUE(showsTheScene(*resized));
        }

        // Closed by the bar's button.
        desktop.click(output, client->x + client->width - bar / 2 * s, client->y - bar / 2 * s);
        EXPECT_EQ(program.exitCode(10s), 0);
        EXPECT_EQ(program.errors(), "");
    }
}

TEST_F(OnWestonShown, AConnectionHandedOverInWaylandSocketIsTaken) {
    const int connection = weston.connect();
    ASSERT_GE(connection, 0);
    LaunchedProgram program({.command = {VORLAN_PROGRAM},
                             .extraEnvironment = {"WAYLAND_SOCKET=" + std::to_string(connection),
                                                  "XDG_RUNTIME_DIR=" + weston.runtimeDirectory(), thirdPartyLeaksIgnored},
                             .unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}});
    close(connection);  // the program's now
    EXPECT_TRUE(showsTheProgram()) << program.errors();
    program.kill(SIGTERM);
    EXPECT_EQ(program.exitCode(2s), 0) << program.errors();
}

// A compositor that dies is no person closing the window: the program ends
// with 1 and says why, as it does when it loses an X server.
TEST_F(OnWestonShown, ACompositorThatDiesEndsTheProgramWithOneAndALine) {
    LaunchedProgram program({.command = {VORLAN_PROGRAM},
                             .extraEnvironment = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + weston.socket(),
                                                  "XDG_RUNTIME_DIR=" + weston.runtimeDirectory(), thirdPartyLeaksIgnored},
                             .unsetEnvironment = {"DISPLAY"}});
    ASSERT_TRUE(showsTheProgram()) << program.errors();
    weston.signal(SIGKILL);
    EXPECT_EQ(program.exitCode(3s), 1);
    const std::string said = program.errors();
    EXPECT_EQ(said.rfind("vorlan: lost the connection to the Wayland compositor at WAYLAND_DISPLAY=" + weston.socket(), 0), 0u)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// DISPLAY names an X server (on loopback) that takes the connection and
// answers only long after the program's wait for it is over, and then no.
// The program shows its window on the compositor instead, and lets the X
// server go as it gives up on it: nothing of its wait is left running, and
// the late refusal is never said.
TEST_F(OnWestonShown, AnXServerThatAnswersTooLateIsLetGoAsTheWaitEnds) {
    SilentXServer server;
    ASSERT_FALSE(server.display().empty());
    LaunchedProgram program({.command = {VORLAN_PROGRAM},
                             .extraEnvironment = {"DISPLAY=" + server.display(), "WAYLAND_DISPLAY=" + weston.socket(),
                                                  "XDG_RUNTIME_DIR=" + weston.runtimeDirectory(), thirdPartyLeaksIgnored},
                             .unsetEnvironment = {"SDL_VIDEODRIVER"}});
    const int connection = server.accept(10s);
    ASSERT_GE(connection, 0) << "the program never asked the X server";
    // Twice the program's wait, for a loaded machine.
    const auto answerAt = std::chrono::steady_clock::now() + 6s;
    bool letGo = false;
    char request[256];
    while (!letGo && std::chrono::steady_clock::now() < answerAt) {
        pollfd reading = {connection, POLLIN, 0};
        if (poll(&reading, 1, 50) == 1) letGo = read(connection, request, sizeof(request)) <= 0;
    }
    // Failed, a reason of 10 bytes, protocol 11.0, 3 words to follow (least
    // significant byte first, as the client asked on this machine).
    static const char refusal[] = "\0\x0a\x0b\0\0\0\x03\0late words\0\0";
    if (!letGo) {
        EXPECT_EQ(write(connection, refusal, sizeof(refusal) - 1), ssize_t(sizeof(refusal) - 1));
    }
    EXPECT_TRUE(letGo) << "the program still holds its connection to the X server 6 s on";
    EXPECT_TRUE(showsTheProgram()) << program.errors();
    close(connection);
    program.kill(SIGTERM);
    EXPECT_EQ(program.exitCode(2s), 0);
    EXPECT_EQ(program.errors(), "");
}

// On Wayland as on X11, no session bus delays the window: a hung one, named
// or found in the runtime directory, is never reached, while the program
// starts or as it runs on.
TEST_F(OnWestonShown, ASessionBusIsNeverReached) {
    const std::string foundBus = weston.runtimeDirectory() + "/bus";
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named in DBUS_SESSION_BUS_ADDRESS" : "the runtime directory's");
        SilentBus bus(SilentBus::Kind::Path);
        ASSERT_TRUE(bus.listening());
        Launch launch{.command = {VORLAN_PROGRAM},
                      .extraEnvironment = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + weston.socket(),
                                           "XDG_RUNTIME_DIR=" + weston.runtimeDirectory(), thirdPartyLeaksIgnored},
                      .unsetEnvironment = {"DISPLAY"}};
        std::filesystem::remove(foundBus);
        if (named) {
            launch.extraEnvironment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.address());
        } else {
            launch.unsetEnvironment.push_back("DBUS_SESSION_BUS_ADDRESS");
            std::filesystem::create_symlink(bus.path(), foundBus);
        }
        LaunchedProgram program(launch);
        EXPECT_TRUE(showsTheProgram()) << program.errors();
        std::this_thread::sleep_for(1s);  // running on, focused
        program.kill(SIGTERM);
        EXPECT_EQ(program.exitCode(5s), 0) << program.errors();
        EXPECT_FALSE(bus.connectedTo());
        std::filesystem::remove(foundBus);
    }
}

// Alive, and not a zombie waiting for its new parent to reap it.
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto state = line.find(") ");
    return state != std::string::npos && line[state + 2] != 'Z';
}

// The program's child of that name: SDL's box process, once it runs zenity.
pid_t childNamed(pid_t parent, const std::string& name) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto open = line.find(" ("), close = line.rfind(") ");
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent && line.substr(open + 2, close - open - 2) == name)
            return std::stoi(line.substr(0, open));
    }
    return 0;
}

// On Wayland SDL shows the failure box through zenity, a process of its
// own: a close signal while the box is up ends the program with its failure,
// and the box with it; a compositor that dies under the box ends both, and
// no other way of showing it is tried (the session's X display among them);
// without zenity the line is all there is. Each says one line, the program's
// own: zenity's GTK says its words elsewhere. Nothing can present: EGL is
// given no driver (without which SDL 2.26 makes no Wayland window at all),
// and a file-size limit below the window's 1.9 MB keeps memory from being
// shared with the compositor.
TEST(OnWestonWithAFailureBox, TheBoxEndsWithTheProgramAndOneLineIsSaid) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display for weston to show its output on";
    enum class Then { CloseSignal, CompositorDies, NoBox };
    const struct {
        const char* what;
        Zenity zenity;
        Then then;
    } cases[] = {
        {"a close signal under the box", Zenity::Installed, Then::CloseSignal},
        {"the compositor killed under the box", Zenity::Installed, Then::CompositorDies},
        {"no box to show", Zenity::Missing, Then::NoBox},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + nameOf(c.zenity));
        if (!canRun(c.zenity)) continue;
        OwnWeston weston(OwnWeston::Output::XWindow, 1024, 768);
        ASSERT_TRUE(weston.ready()) << "weston did not start; see its log in " << weston.runtimeDirectory();
        LaunchedProgram program({.command = {"/bin/sh", "-c", "ulimit -f 1000; exec \"$0\"", VORLAN_PROGRAM},
                                 .extraEnvironment = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + weston.socket(),
                                                      "XDG_RUNTIME_DIR=" + weston.runtimeDirectory(),
                                                      "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent",
                                                      "SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR=0", pathWhere(c.zenity),
                                                      thirdPartyLeaksIgnored}});
        if (c.then == Then::NoBox) {
            EXPECT_EQ(program.exitCode(30s), 1);
        } else {
            pid_t box = 0;
            ASSERT_TRUE(waitFor([&] { return (box = childNamed(program.pid(), "zenity")) > 0; }, 30s))
                << program.errors();
            if (c.then == Then::CloseSignal) {
                program.kill(SIGTERM);
                EXPECT_EQ(program.exitCode(2s), 1);
            } else {
                std::this_thread::sleep_for(1s);  // the box shown
                weston.signal(SIGKILL);
                EXPECT_EQ(program.exitCode(10s), 1);
            }
            EXPECT_TRUE(waitFor([&] { return !running(box); }, 2s)) << "the box's process " << box << " outlived the program";
            if (running(box)) kill(box, SIGKILL);
        }
        const std::string said = program.errors();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(said.rfind("vorlan: ", 0), 0u) << said;
    }
}

}  // namespace
