// The Linux program as a Wayland client, under weston shown as a window on
// the tests' X display, so that what it draws can be looked at there.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>

#include "display_servers.h"
#include "pictures.h"
#include "window_checks.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

// The program's client area in a picture of the compositor's output: the
// yellow it fills, which reaches every edge of it.
std::optional<Image> clientAreaIn(const Image& output) {
    int left = output.width, right = -1, top = output.height, bottom = -1;
    for (int y = 0; y < output.height; ++y)
        for (int x = 0; x < output.width; ++x)
            if (output.at(x, y) == pictures::yellow) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return std::nullopt;
    Image area{right - left + 1, bottom - top + 1, {}};
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) area.pixels.push_back(output.at(x, y));
    return area;
}

TEST(OnWayland, WindowShowsTheSceneAndATerminationSignalClosesItWithZero) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display for weston to show its output on";
    NestedWeston weston(1024, 768);
    ASSERT_TRUE(weston.ready()) << "weston did not start; see its log in " << weston.runtimeDirectory();
    XDesktop desktop;
    ASSERT_TRUE(desktop.open());
    XWindow output = 0;
    ASSERT_TRUE(waitFor([&] { return (output = desktop.find(NestedWeston::outputTitle)) != 0; }, 10s));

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

}  // namespace
