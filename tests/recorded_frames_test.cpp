// The device records a frame's clears and draws and carries them out at the
// present, dropping them where the buffers already hold their result: a frame
// that differs in anything shows as drawn, and a still one costs no pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "d3d9_device.h"
#include "graphics/device.h"
#include "offscreen_scene.h"
#include "pictures.h"
#include "scene/scene.h"
#include "tiny_device.h"

namespace {

const d3d9::Device::Counts& countsOf(IDirect3DDevice9* device) {
    return static_cast<d3d9::Device*>(device)->counts();
}

// The frame every case starts from and comes back to: white, with a black
// line across row 1 and a red one down column 2.
void baseFrame(TinyDevice& tiny) {
    tiny.draw(D3DPT_LINELIST, {tiny.at(0, 1), tiny.at(5, 1), tiny.at(2, 0, 0.5f, 0xFFFF0000), tiny.at(2, 3, 0.5f, 0xFFFF0000)});
}

// What a fresh device shows for the frame: nothing recorded before, nothing
// to drop. (One device at a time: the program has one.)
Image drawnAfresh(const std::function<void(TinyDevice&)>& frame, win32::ClientSize client = {6, 4}) {
    TinyDevice fresh(6, 4);
    if (client != win32::ClientSize{6, 4}) fresh.resizeClient(client);
    frame(fresh);
    return fresh.present();
}

TEST(RecordedFrames, AFrameThatDiffersInAnythingShowsAsDrawn) {
    const D3DMATRIX shifted = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -2.0f / 4, 0, 1}}};  // a pixel down
    const struct {
        const char* what;
        std::function<void(TinyDevice&)> frame;
    } cases[] = {
        {"one vertex moved", [](TinyDevice& tiny) {
             tiny.draw(D3DPT_LINELIST, {tiny.at(0, 1), tiny.at(5, 2), tiny.at(2, 0, 0.5f, 0xFFFF0000), tiny.at(2, 3, 0.5f, 0xFFFF0000)});
         }},
        {"one vertex's colour", [](TinyDevice& tiny) {
             tiny.draw(D3DPT_LINELIST, {tiny.at(0, 1), tiny.at(5, 1, 0.5f, 0xFF0000FF), tiny.at(2, 0, 0.5f, 0xFFFF0000), tiny.at(2, 3, 0.5f, 0xFFFF0000)});
         }},
        {"another world transform", [&](TinyDevice& tiny) {
             tiny.device->SetTransform(D3DTS_WORLD, &shifted);
             baseFrame(tiny);
             D3DMATRIX identity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
             tiny.device->SetTransform(D3DTS_WORLD, &identity);
         }},
        {"a render state: no last pixel", [](TinyDevice& tiny) {
             tiny.device->SetRenderState(D3DRS_LASTPIXEL, FALSE);
             baseFrame(tiny);
             tiny.device->SetRenderState(D3DRS_LASTPIXEL, TRUE);
         }},
        {"a render state: depth test that passes nothing", [](TinyDevice& tiny) {
             tiny.device->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER);
             baseFrame(tiny);
             tiny.device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
         }},
        {"another clear colour", [](TinyDevice& tiny) {
             tiny.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
             tiny.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
             tiny.draw(D3DPT_LINELIST, {tiny.at(0, 1), tiny.at(5, 1)}, false);
         }},
        {"a clear rectangle after the draws", [](TinyDevice& tiny) {
             baseFrame(tiny);
             const D3DRECT corner = {3, 2, 6, 4};
             tiny.device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Image expected = drawnAfresh(c.frame);
        TinyDevice tiny(6, 4);
        baseFrame(tiny);
        const Image base = tiny.present();
        c.frame(tiny);
        const Image changed = tiny.present();
        EXPECT_EQ(changed, expected);
        EXPECT_NE(changed, base) << "the case changes the picture";
        baseFrame(tiny);
        EXPECT_EQ(tiny.present(), base) << "and back";
        if (HasFailure()) pictures::save(changed, "recorded_frames_changed");
    }
}

// A frame drawn over what the last one left (no clear) changes the buffers
// in a way no fingerprint of a whole frame names: the next whole frame, the
// same as the one before, is drawn again rather than taken as there.
TEST(RecordedFrames, BuffersWrittenByAnUnclearedFrameAreNotTakenAsAWholeFrames) {
    TinyDevice tiny(6, 4);
    baseFrame(tiny);
    const Image base = tiny.present();
    tiny.draw(D3DPT_LINELIST, {tiny.at(0, 3), tiny.at(5, 3)}, false);
    EXPECT_NE(tiny.present(), base);
    baseFrame(tiny);
    EXPECT_EQ(tiny.present(), base);
}

TEST(RecordedFrames, AResizedWindowShowsTheSameFrameStretched) {
    const Image expected = drawnAfresh(baseFrame, {12, 8});
    TinyDevice tiny(6, 4);
    baseFrame(tiny);
    tiny.present();
    tiny.resizeClient({12, 8});
    baseFrame(tiny);
    EXPECT_EQ(tiny.present(), expected);
}

// The scene as the program draws it, frame after frame: the first frame is
// drawn and shown; the rest are dropped, with not a pixel written or copied.
TEST(RecordedFrames, AStillPictureRasterizesAndPresentsNothing) {
    OffscreenScene scene;
    scene.drawFrame();
    const auto first = countsOf(device);
    EXPECT_EQ(first.framesExecuted, 1u);
    EXPECT_GT(first.linesRasterized, 150u) << "2 axes and 3 x 50 lines of outline";
    const Image shown = scene.presented();
    const int presents = scene.desktop().window(scene.window())->presents;
    for (int frame = 0; frame < 10; ++frame) scene.drawFrame();
    const auto after = countsOf(device);
    EXPECT_EQ(after.framesExecuted, 1u);
    EXPECT_EQ(after.framesDropped, 10u);
    EXPECT_EQ(after.linesRasterized, first.linesRasterized);
    EXPECT_EQ(scene.desktop().window(scene.window())->presents, presents);
    EXPECT_EQ(scene.presented(), shown);

    setProjection(1000, 400);  // the scene itself changes: drawn and shown again
    scene.drawFrame();
    EXPECT_EQ(countsOf(device).framesExecuted, 2u);
    EXPECT_EQ(scene.desktop().window(scene.window())->presents, presents + 1);
}

// Without a depth buffer a colour clear alone makes a frame its own; with
// depth writes off, lines leave nothing in the depth buffer. Either way a
// frame drawn again, straight after itself or after another, shows as drawn.
TEST(RecordedFrames, FramesWithoutDepthOrDepthWritesShowAsDrawn) {
    for (const bool depthBuffer : {false, true}) {
        SCOPED_TRACE(depthBuffer ? "depth writes off" : "no depth buffer");
        TinyDevice tiny(5, 3);
        IDirect3DDevice9* device = tiny.device;
        if (depthBuffer) {
            device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        } else {
            D3DPRESENT_PARAMETERS parameters = {};
            parameters.Windowed = TRUE;
            parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
            ASSERT_EQ(tiny.direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, tiny.window,
                                                  D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device), D3D_OK);
            device->SetRenderState(D3DRS_LIGHTING, FALSE);
        }
        IDirect3DVertexBuffer9* buffer = nullptr;
        ASSERT_EQ(device->CreateVertexBuffer(2 * sizeof(Vertex), 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED,
                                             &buffer, nullptr), D3D_OK);
        const auto frameWithALineAt = [&](int row) {
            const Vertex line[] = {tiny.at(0, row), tiny.at(4, row)};
            void* data = nullptr;
            buffer->Lock(0, 0, &data, 0);
            std::memcpy(data, line, sizeof(line));
            buffer->Unlock();
            device->Clear(0, nullptr, D3DCLEAR_TARGET | (depthBuffer ? D3DCLEAR_ZBUFFER : 0), 0xFFFFFFFF, 1.0f, 0);
            device->BeginScene();
            device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
            device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
            device->DrawPrimitive(D3DPT_LINELIST, 0, 1);
            device->EndScene();
            device->Present(nullptr, nullptr, nullptr, nullptr);
            return pictures::toText(Image{5, 3, tiny.desktop.window(tiny.window)->pixels}, pictures::black);
        };
        EXPECT_EQ(frameWithALineAt(1), "\n.....\n#####\n.....");
        EXPECT_EQ(frameWithALineAt(1), "\n.....\n#####\n.....");
        EXPECT_EQ(countsOf(device).framesDropped, 1u) << "the same frame again";
        EXPECT_EQ(frameWithALineAt(2), "\n.....\n.....\n#####");
        EXPECT_EQ(frameWithALineAt(1), "\n.....\n#####\n.....");
        buffer->Release();
        if (device != tiny.device) device->Release();
    }
}

}  // namespace
