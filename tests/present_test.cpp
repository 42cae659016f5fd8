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
        {"uncovered", [&] {
             desktop.expose(scene.window());
             scene.drainMessages();
         }},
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

// A window that takes the picture a band of rows at a time, as a page does,
// shows the same picture as one that takes it whole: the same size, larger,
// smaller, a single row; bands of one row, of a few, and of more than there are.
TEST(Present, ABandOfRowsAtATimeShowsTheSamePictureAsTheWhole) {
    const struct {
        int width, height;
    } sizes[] = {{800, 600}, {1000, 700}, {500, 333}, {801, 1}};
    for (const auto& size : sizes) {
        Image whole;
        {
            OffscreenScene scene;
            scene.resizeClient(size.width, size.height);
            scene.drawFrame();
            whole = scene.presented();
        }
        for (const int rows : {1, 7, 64, 5000}) {
            OffscreenScene scene;
            scene.desktop().presentInBandsOf(rows);
            scene.resizeClient(size.width, size.height);
            scene.drawFrame();
            EXPECT_EQ(scene.presented(), whole) << size.width << " x " << size.height << " in bands of " << rows;
        }
    }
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

// Every way the window or the buffers can lose a frame brings the same frame
// to the window again, whole and right: nothing stale is taken as shown.
TEST(Present, EveryLossOfTheFrameBringsItBack) {
    const auto frame = [](TinyDevice& tiny) { tiny.draw(D3DPT_LINELIST, {tiny.at(0, 1), tiny.at(5, 1)}); };
    const auto reset = [](TinyDevice& tiny) {
        D3DPRESENT_PARAMETERS parameters = {};
        parameters.Windowed = TRUE;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D16;
        const HRESULT result = tiny.device->Reset(&parameters);
        // Every state back at its default: as the program sets them.
        tiny.device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        tiny.device->SetRenderState(D3DRS_LIGHTING, FALSE);
        return result;
    };
    const struct {
        const char* what;
        std::function<void(TinyDevice&)> lose;
    } losses[] = {
        {"a resize", [](TinyDevice& tiny) { tiny.resizeClient({12, 3}); }},
        {"uncovered", [](TinyDevice& tiny) {
             tiny.desktop.expose(tiny.window);
             tiny.resizeClient({6, 3});  // the look at the queue that hears of it; the size as it is
         }},
        {"minimised and restored", [](TinyDevice& tiny) {
             tiny.desktop.minimize(tiny.window);
             tiny.resizeClient({6, 3});
             tiny.desktop.restore(tiny.window);
             tiny.resizeClient({6, 3});
         }},
        {"a reset", [&](TinyDevice& tiny) { ASSERT_EQ(reset(tiny), D3D_OK); }},
        {"presentation lost and regained", [&](TinyDevice& tiny) {
             tiny.desktop.failPresentation("the display went to sleep");
             tiny.draw(D3DPT_LINELIST, {tiny.at(0, 0), tiny.at(5, 0)});  // another frame, which finds out
             ::testing::internal::CaptureStderr();
             EXPECT_EQ(tiny.device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
             ::testing::internal::GetCapturedStderr();
             tiny.desktop.failPresentation({});
             ASSERT_EQ(tiny.device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
             ASSERT_EQ(reset(tiny), D3D_OK);
         }},
    };
    for (const auto& loss : losses) {
        SCOPED_TRACE(loss.what);
        Image first, again;
        {
            TinyDevice tiny(6, 3);
            frame(tiny);
            first = tiny.present();
            const int presents = tiny.desktop.window(tiny.window)->presents;
            loss.lose(tiny);
            frame(tiny);
            again = tiny.present();
            EXPECT_EQ(tiny.desktop.window(tiny.window)->presents, presents + 1) << "the frame brought back";
            frame(tiny);
            tiny.present();
            EXPECT_EQ(tiny.desktop.window(tiny.window)->presents, presents + 1) << "and not again after that";
        }
        // One device at a time, as the program has one.
        Image expected = first;
        if (again.width != first.width || again.height != first.height) {
            TinyDevice fresh(6, 3);
            fresh.resizeClient({again.width, again.height});
            frame(fresh);
            expected = fresh.present();
        }
        EXPECT_EQ(again, expected);
    }
}

// What a window shows belongs to the window, not to a device: another device
// presenting to it in between, or a present that did not reach it, leaves it
// showing something else, and the same frame again is put back.
TEST(Present, TheSameFrameIsPutBackWhereTheWindowShowsSomethingElse) {
    const auto line = [](TinyDevice& tiny, int row) { tiny.draw(D3DPT_LINELIST, {tiny.at(0, row), tiny.at(5, row)}); };
    {
        SCOPED_TRACE("another device presented to the window");
        TinyDevice tiny(6, 3);
        line(tiny, 1);
        const Image first = tiny.present();
        IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS parameters = {};
        parameters.Windowed = TRUE;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = tiny.window;
        IDirect3DDevice9* other = nullptr;
        ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, tiny.window,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &other),
                  D3D_OK);
        other->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        other->Present(nullptr, nullptr, nullptr, nullptr);
        other->Release();
        direct3d->Release();
        line(tiny, 1);
        EXPECT_EQ(tiny.present(), first);
    }
    SCOPED_TRACE("a present that did not reach the window");
    Image dropped, again;
    {
        TinyDevice tiny(6, 3);
        line(tiny, 0);
        tiny.present();
        line(tiny, 2);
        tiny.desktop.failNextPresent();
        dropped = tiny.present();
        line(tiny, 2);
        again = tiny.present();
    }
    EXPECT_NE(again, dropped) << "the background, where the frame should be";
    TinyDevice fresh(6, 3);  // one desktop at a time
    line(fresh, 2);
    EXPECT_EQ(again, fresh.present());
}

}  // namespace
