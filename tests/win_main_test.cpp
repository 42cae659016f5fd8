// The program's WinMain from start to exit on the null backend, with the test
// playing the desktop between the program's looks at its queue.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <functional>

#include "graphics/device.h"
#include "null_backend.h"
#include "offscreen_scene.h"
#include "pictures.h"
#include "scene/scene.h"
#include "scene_geometry.h"
#include "win32_platform.h"

namespace {

using namespace scene_geometry;

class Program : public ::testing::Test {
protected:
    void SetUp() override { win32::installBackend(&desktop); }
    void TearDown() override { win32::installBackend(nullptr); }

    // Runs the program; `script` plays the desktop at each of the program's
    // looks until it returns false, then the window is closed.
    int run(const std::function<bool(HWND, const win32::NullWindowBackend::Window&)>& script,
            int nCmdShow = SW_SHOWDEFAULT) {
        desktop.onPoll = [&] {
            const auto windows = desktop.windows();
            if (windows.size() != 1 || closing) return;
            HWND hwnd = windows.front();
            if (!script(hwnd, *desktop.window(hwnd))) {
                closing = true;
                desktop.requestClose(hwnd);
            }
        };
        return WinMain(nullptr, nullptr, const_cast<char*>(""), nCmdShow);
    }

    win32::NullWindowBackend desktop;
    bool closing = false;
};

TEST_F(Program, DrawsTheSceneKeepsItsProportionsAndExitsWithZero) {
    enum Step { FirstFrame, Resized, Minimized, Restored, Done } step = FirstFrame;
    int presentsAtStep = 0, looksWhileMinimized = 0;
    Image picture;
    const int exitCode = run([&](HWND hwnd, const win32::NullWindowBackend::Window& shown) {
        const bool newFrame = shown.presents > presentsAtStep;
        switch (step) {
            case FirstFrame:
                if (!newFrame) return true;
                EXPECT_EQ(shown.title, "Vorlan - \xC4\x8C" "uvanje proporcija");
                EXPECT_EQ(shown.size, (win32::ClientSize{800, 600}));
                picture = Image{800, 600, shown.pixels};
                EXPECT_EQ(picture.at(5, 5), pictures::yellow);
                EXPECT_EQ(picture.at(0, 300), pictures::black);
                desktop.resize(hwnd, {1000, 400});
                step = Resized;
                break;
            case Resized: {
                if (!newFrame) return true;
                picture = Image{shown.size.width, shown.size.height, shown.pixels};
                const auto [along, across] = measure(picture, isRedTint, 0);
                const auto [wantAlong, wantAcross] = expected(redOutline, View{1000, 400}, 0);
                EXPECT_NEAR(along.high - along.low, wantAlong.high - wantAlong.low, 2.0);
                EXPECT_NEAR(across.high - across.low, wantAcross.high - wantAcross.low, 2.0);
                desktop.minimize(hwnd);
                step = Minimized;
                break;
            }
            case Minimized:
                // Nothing to present into, and the loop goes on without trouble.
                if (++looksWhileMinimized < 10) return true;
                EXPECT_EQ(shown.presents, presentsAtStep) << "no present into a minimised window";
                desktop.restore(hwnd);
                step = Restored;
                break;
            case Restored:
                if (!newFrame) return true;
                EXPECT_EQ(shown.size, (win32::ClientSize{1000, 400}));
                step = Done;
                break;
            case Done: return false;
        }
        presentsAtStep = shown.presents;
        return true;
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(step, Done);
    EXPECT_EQ(device, nullptr) << "released";
    EXPECT_EQ(direct3d, nullptr) << "released";
    EXPECT_EQ(axesBuffer, nullptr) << "given back";
    EXPECT_EQ(ellipseBuffer, nullptr) << "given back";
    if (HasFailure()) pictures::save(picture, "win_main_last_frame");
}

// What cannot be made is said in one line and in a box that stays until it
// is answered, the program's words and then the platform's reason, and the
// program fails with nothing left behind.
TEST_F(Program, SaysWhyItCannotStartAndFails) {
    const struct {
        const char* what;
        std::function<void()> spoil;
        const char* line;
    } cases[] = {
        {"no window", [&] { desktop.failNextCreate("the desktop refused"); },
         "cannot create the window: the desktop refused"},
        {"no device", [&] { desktop.placeNewWindowsAt({20000, 10}); },
         "cannot create the Direct3D 9 device: D3DERR_INVALIDCALL (0x8876086C): "
         "a 20000 x 10 back buffer is larger than 16384 pixels on a side"},
        {"a window nothing can be shown in", [&] { desktop.failPresentation("no pixel format for this screen"); },
         "cannot create the Direct3D 9 device: D3DERR_NOTAVAILABLE (0x8876086A): "
         "cannot present to the window: no pixel format for this screen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        desktop.messageBoxes.clear();
        c.spoil();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(WinMain(nullptr, nullptr, const_cast<char*>(""), SW_SHOWDEFAULT), 1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string(win32::programName()) + ": " + c.line + "\n");
        ASSERT_EQ(desktop.messageBoxes.size(), 1u) << "a box, not cut short by a waiting quit";
        EXPECT_EQ(desktop.messageBoxes[0].text, c.line);
        EXPECT_EQ(desktop.messageBoxes[0].caption, "Vorlan - \xC4\x8C" "uvanje proporcija");
        EXPECT_TRUE(desktop.messageBoxes[0].error);
        EXPECT_EQ(device, nullptr);
        EXPECT_EQ(direct3d, nullptr);
        EXPECT_TRUE(desktop.windows().empty());
        desktop.placeNewWindowsAt({});
        desktop.failPresentation({});
        MSG msg;  // a new start begins with an empty queue
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

// Started minimised, as a shortcut's "Run: Minimized" starts it, the program
// shows the whole scene once restored: its device was made at the window's
// full size, not the empty client area of a minimised window.
TEST_F(Program, StartedMinimisedShowsTheSceneOnceRestored) {
    bool restored = false;
    Image picture;
    const int exitCode = run([&](HWND hwnd, const win32::NullWindowBackend::Window& shown) {
        if (!restored) {
            EXPECT_EQ(shown.shown, win32::ShowState::Minimized);
            desktop.restore(hwnd);
            restored = true;
            return true;
        }
        if (shown.presents == 0) return true;
        picture = Image{shown.size.width, shown.size.height, shown.pixels};
        return false;
    }, SW_SHOWMINNOACTIVE);
    EXPECT_EQ(exitCode, 0);
    const Image scene = [] {
        OffscreenScene offscreen;
        offscreen.drawFrame();
        return offscreen.presented();
    }();
    EXPECT_EQ(picture, scene) << "the 800 x 600 scene, not a smear of a one-pixel back buffer";
    if (HasFailure()) pictures::save(picture, "win_main_started_minimised");
}

// Started maximised, as a shortcut's "Run: Maximized" starts it, the first
// picture keeps the proportions for the maximised client area, not for the
// 800 x 600 a window shown normally has.
TEST_F(Program, StartedMaximisedKeepsTheProportionsInTheFirstPicture) {
    desktop.placeMaximizedWindowsAt({1600, 900});  // 16:9, a quarter flatter than 4:3
    Image picture;
    const int exitCode = run([&](HWND, const win32::NullWindowBackend::Window& shown) {
        if (shown.presents == 0) return true;
        EXPECT_EQ(shown.shown, win32::ShowState::Maximized);
        picture = Image{shown.size.width, shown.size.height, shown.pixels};
        return false;
    }, SW_SHOWMAXIMIZED);
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(picture.width, 1600);
    const struct {
        const std::vector<Point>& outline;
        bool (*tint)(std::uint32_t);
    } outlines[] = {{redOutline, isRedTint}, {greenOutline, isGreenTint}};
    for (const auto& o : outlines) {
        const auto [along, across] = measure(picture, o.tint, 0);
        const auto [wantAlong, wantAcross] = expected(o.outline, View{1600, 900}, 0);
        // Within a back-buffer pixel stretched to two at either end; drawn
        // for 800 x 600, the outlines would be a quarter too tall.
        EXPECT_NEAR(along.high - along.low, wantAlong.high - wantAlong.low, 4.0);
        EXPECT_NEAR(across.high - across.low, wantAcross.high - wantAcross.low, 4.0);
    }
    if (HasFailure()) pictures::save(picture, "win_main_started_maximised");
}

// A lost device is waited for without spinning and drawing nothing, then
// reset: the next picture is the scene for the client area as it is then.
TEST_F(Program, LostDeviceIsWaitedForThenResetAndShowsTheScene) {
    enum Step { Shown, Lost, Back, Done } step = Shown;
    int presentsWhenLost = 0, looksWhileLost = 0;
    auto lostAt = std::chrono::steady_clock::now();
    Image picture;
    ::testing::internal::CaptureStderr();
    const int exitCode = run([&](HWND hwnd, const win32::NullWindowBackend::Window& shown) {
        switch (step) {
            case Shown:
                if (shown.presents == 0) return true;
                desktop.failPresentation("the display went to sleep");
                desktop.resize(hwnd, {1000, 400});
                presentsWhenLost = shown.presents;
                lostAt = std::chrono::steady_clock::now();
                step = Lost;
                return true;
            case Lost:
                ++looksWhileLost;
                if (std::chrono::steady_clock::now() - lostAt < std::chrono::milliseconds(300)) return true;
                EXPECT_EQ(shown.presents, presentsWhenLost) << "nothing reaches the window while lost";
                desktop.failPresentation({});
                presentsWhenLost = shown.presents;
                step = Back;
                return true;
            case Back:
                if (shown.presents == presentsWhenLost) return true;
                picture = Image{shown.size.width, shown.size.height, shown.pixels};
                step = Done;
                return false;
            case Done: return false;
        }
        return false;
    });
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(step, Done);
    EXPECT_EQ(said, std::string(win32::programName()) + ": cannot present to the window: the display went to sleep\n");
    // A loop that waits for the device looks a few times in 300 ms; one that
    // spins, thousands.
    EXPECT_LT(looksWhileLost, 30);
    ASSERT_EQ(picture.width, 1000);
    const auto [along, across] = measure(picture, isRedTint, 0);
    const auto [wantAlong, wantAcross] = expected(redOutline, View{1000, 400}, 0);
    EXPECT_NEAR(along.high - along.low, wantAlong.high - wantAlong.low, 2.0) << "the projection set again";
    EXPECT_NEAR(across.high - across.low, wantAcross.high - wantAcross.low, 2.0);
    if (HasFailure()) pictures::save(picture, "win_main_after_reset");
}

}  // namespace
