// Present copies to the window only what it does not show already: the same
// frame again is not copied, and anything that changes the frame or may have
// cost the window its pixels is.
#include <gtest/gtest.h>

#include <functional>

#include "offscreen_scene.h"
#include "scene/scene.h"
#include "tiny_device.h"

namespace {

TEST(Present, CopiesTheSceneOnlyWhenTheWindowDoesNotShowItAlready) {
    Image expected;  // the frame, whole, as the window should show it at the end
    {
        OffscreenScene fresh;
        fresh.resizeClient(640, 480);
        fresh.drawFrame();
        expected = fresh.presented();
    }
    OffscreenScene scene;
    auto& desktop = scene.desktop();
    const auto presents = [&] { return desktop.window(scene.window())->presents; };
    scene.drawFrame();
    ASSERT_EQ(presents(), 1);
    scene.drawFrame();
    EXPECT_EQ(presents(), 1) << "the same frame again";

    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"another projection", [&] { setProjection(1000, 400); }},
        {"a resize", [&] { scene.resizeClient(640, 480); }},
        {"uncovered", [&] { desktop.expose(scene.window()); }},
        {"minimised and restored", [&] {
             desktop.minimize(scene.window());
             scene.drainMessages();
             scene.drawFrame();
             desktop.restore(scene.window());
             scene.drainMessages();
         }},
    };
    for (const auto& c : changes) {
        const int before = presents();
        c.change();
        scene.drawFrame();
        EXPECT_EQ(presents(), before + 1) << c.what;
        scene.drawFrame();
        EXPECT_EQ(presents(), before + 1) << "the same frame after " << c.what;
    }

    EXPECT_EQ(scene.presented(), expected);
}

// Frames that differ in one vertex's colour, or that draw over what an
// earlier frame left (no clear), always reach the window.
TEST(Present, CopiesEveryFrameThatMayDiffer) {
    TinyDevice tiny(5, 1);
    const auto presents = [&] { return tiny.desktop.window(tiny.window)->presents; };
    tiny.draw(D3DPT_LINELIST, {tiny.at(0, 0), tiny.at(4, 0)});
    const Image black = tiny.present();
    const int first = presents();
    tiny.draw(D3DPT_LINELIST, {tiny.at(0, 0), tiny.at(4, 0, 0.5f, 0xFF0000FF)});
    EXPECT_NE(tiny.present(), black) << "shaded towards blue at one end";
    EXPECT_EQ(presents(), first + 1);

    for (int frame = 0; frame < 2; ++frame) {
        tiny.draw(D3DPT_LINELIST, {tiny.at(0, 0), tiny.at(4, 0)}, false);
        tiny.present();
    }
    EXPECT_EQ(presents(), first + 3) << "drawn on the last frame's pixels, not a frame of its own";
}

}  // namespace
