// The program's WinMain from start to exit on the null backend, with the test
// playing the desktop between the program's looks at its queue.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

#include "graphics/device.h"
#include "null_backend.h"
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
    int run(const std::function<bool(HWND, const win32::NullWindowBackend::Window&)>& script) {
        desktop.onPoll = [&] {
            const auto windows = desktop.windows();
            if (windows.size() != 1 || closing) return;
            HWND hwnd = windows.front();
            if (!script(hwnd, *desktop.window(hwnd))) {
                closing = true;
                desktop.requestClose(hwnd);
            }
        };
        return WinMain(nullptr, nullptr, const_cast<char*>(""), SW_SHOWDEFAULT);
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

// What cannot be made is said in one line, the program's words and then the
// platform's reason, and the program fails with nothing left behind.
TEST_F(Program, SaysWhyItCannotStartAndFails) {
    const struct {
        const char* what;
        std::function<void()> spoil;
        const char* line;
    } cases[] = {
        {"no window", [&] { desktop.failNextCreate("the desktop refused"); },
         "cannot create the window: the desktop refused\n"},
        {"no device", [&] { desktop.placeNewWindowsAt({20000, 10}); },
         "cannot create the Direct3D 9 device: a 20000 x 10 back buffer is larger than 16384 pixels on a side\n"},
        {"a window nothing can be shown in", [&] { desktop.failPresentation("no pixel format for this screen"); },
         "cannot create the Direct3D 9 device: cannot present to the window: no pixel format for this screen\n"},
    };
    for (const auto& c : cases) {
        c.spoil();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(WinMain(nullptr, nullptr, const_cast<char*>(""), SW_SHOWDEFAULT), 1) << c.what;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string(win32::programName()) + ": " + c.line);
        EXPECT_EQ(device, nullptr) << c.what;
        EXPECT_EQ(direct3d, nullptr) << c.what;
        EXPECT_TRUE(desktop.windows().empty()) << c.what;
        desktop.placeNewWindowsAt({});
        desktop.failPresentation({});
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

}  // namespace
