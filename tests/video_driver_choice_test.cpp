// Which display servers the SDL2 backend tries, in which order, from the
// environment; and how it says that none would start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sdl2_video_driver.h"

namespace {

using win32::VideoDriverAttempt;

class VideoDrivers : public ::testing::Test {
protected:
    static constexpr const char* variables[] = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR",
                                                "SDL_VIDEODRIVER"};
    void SetUp() override {
        for (const char* name : variables) {
            if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (const char* name : variables) unsetenv(name);
        for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::string>> saved;
};

std::string describe(const std::vector<VideoDriverAttempt>& attempts) {
    std::string text;
    for (const auto& attempt : attempts) text += (text.empty() ? "" : " ") + attempt.driver + "@" + attempt.place;
    return text;
}

TEST_F(VideoDrivers, FollowTheEnvironmentOrWhatTheUserNamed) {
    const struct {
        std::vector<std::pair<const char*, const char*>> environment;
        const char* attempts;
        const char* whyNone;
    } cases[] = {
        {{{"DISPLAY", ":1"}}, "x11@DISPLAY=:1", ""},
        {{{"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "w"}, {"XDG_RUNTIME_DIR", "/run/u"}},
         "x11@DISPLAY=:1 wayland@WAYLAND_DISPLAY=w", ""},
        {{{"WAYLAND_DISPLAY", "/run/u/w"}}, "wayland@WAYLAND_DISPLAY=/run/u/w", ""},
        {{{"WAYLAND_SOCKET", "5"}}, "wayland@WAYLAND_SOCKET=5", ""},
        {{{"WAYLAND_DISPLAY", "w"}}, "", "WAYLAND_DISPLAY is set but XDG_RUNTIME_DIR is not"},
        {{}, "", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {{{"SDL_VIDEODRIVER", "wayland,x11"}, {"DISPLAY", ":1"}}, "wayland@WAYLAND_DISPLAY=wayland-0 x11@DISPLAY=:1", ""},
        {{{"SDL_VIDEODRIVER", "offscreen"}}, "offscreen@", ""},
        {{{"SDL_VIDEODRIVER", ""}, {"DISPLAY", ":1"}}, "x11@DISPLAY=:1", ""},
    };
    for (const auto& c : cases) {
        for (const auto& [name, value] : c.environment) setenv(name, value, 1);
        const win32::VideoDriverChoice choice = win32::chooseVideoDrivers();
        EXPECT_EQ(describe(choice.attempts), c.attempts) << c.attempts << c.whyNone;
        EXPECT_EQ(choice.whyNone, c.whyNone);
        for (const char* name : variables) unsetenv(name);
    }
}

// Named by the user, Wayland without XDG_RUNTIME_DIR has nowhere to look for
// a socket whose name is not a path: the line names what is missing.
TEST_F(VideoDrivers, WaylandWithoutARuntimeDirectorySaysSo) {
    setenv("SDL_VIDEODRIVER", "wayland", 1);
    const auto choice = win32::chooseVideoDrivers();
    ASSERT_EQ(choice.attempts.size(), 1u);
    win32::NoDriverStarted notStarted;
    win32::x11::Connection held;
    EXPECT_EQ(win32::howSdlMayStart(choice.attempts.front(), notStarted, held), win32::SdlStart::No);
    EXPECT_EQ(notStarted.said(), "XDG_RUNTIME_DIR is not set, where the Wayland socket wayland-0 would be");
}

// The program's words where its own check found no server at a place, SDL's
// own where one answered and SDL still could not start there: whatever SDL
// says, a place is called silent only by the check.
TEST(NoDriverStarted, SaysWhereNothingAnsweredAndKeepsSdlsReasonOtherwise) {
    const struct {
        std::vector<std::string> silentPlaces;
        std::vector<const char*> sdlReasons;
        const char* said;
    } cases[] = {
        {{"DISPLAY=:9"}, {}, "no display server answers at DISPLAY=:9"},
        {{}, {"x11 not available"}, "x11 not available"},
        {{"DISPLAY=:9", "WAYLAND_DISPLAY=w"}, {}, "no display server answers at DISPLAY=:9 nor at WAYLAND_DISPLAY=w"},
        {{"DISPLAY=:9"}, {"Failed to connect to the Wayland display"},
         "no display server answers at DISPLAY=:9, and Failed to connect to the Wayland display"},
    };
    for (const auto& c : cases) {
        win32::NoDriverStarted notStarted;
        notStarted.silentPlaces = c.silentPlaces;
        for (const char* reason : c.sdlReasons) notStarted.failed(reason);
        EXPECT_EQ(notStarted.said(), c.said);
    }
}

}  // namespace
