// Lines through the whole device on tiny targets, compared with pictures drawn
// as text, at tolerance 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "graphics/d3dx_matrix.h"
#include "pictures.h"
#include "tiny_device.h"

namespace {

using pictures::black;
using pictures::white;

struct LineCase {
    const char* name;
    int width, height;
    double x0, y0, x1, y1;  // pixel positions of the two ends
    bool lastPixel;
    std::vector<std::string> expected;
};

// Pixel centres are at integers; a pixel is lit where the line leaves its
// diamond, and the end pixel too while D3DRS_LASTPIXEL is on.
const LineCase lineCases[] = {
    {"horizontal_centre_to_centre", 6, 3, 0, 1, 4, 1, true, {"......", "#####.", "......"}},
    {"horizontal_without_last_pixel", 6, 3, 0, 1, 4, 1, false, {"......", "####..", "......"}},
    {"horizontal_travelling_left", 6, 3, 4, 1, 0, 1, true, {"......", "#####.", "......"}},
    // From a diamond's corner: that diamond is never entered, so never left.
    {"from_a_corner_rightwards", 6, 3, 0.5, 1, 3.5, 1, true, {"......", ".####.", "......"}},
    {"from_a_corner_leftwards", 6, 3, 3.5, 1, 0.5, 1, true, {"......", ".###..", "......"}},
    // Exactly between two rows: the diamond owns its bottom corner, so the
    // upper row; ending on that corner ends inside the last diamond. (Sizes
    // are powers of two so that the ends land exactly where they are put.)
    {"between_rows_takes_the_upper", 8, 4, 0, 1.5, 4, 1.5, false,
     {"........", "####....", "........", "........"}},
    // Exactly between two columns: a y-major line's diamond owns its right corner.
    {"between_columns_takes_the_left", 4, 8, 1.5, 0, 1.5, 4, false,
     {".#..", ".#..", ".#..", ".#..", "....", "....", "....", "...."}},
    // Ending on a diamond's right corner, which an x-major line's diamond does not own.
    {"ending_on_a_right_corner", 8, 4, 0, 1, 4.5, 1, false, {"........", "#####...", "........", "........"}},
    {"diagonal", 5, 5, 0, 0, 4, 4, true, {"#....", ".#...", "..#..", "...#.", "....#"}},
    {"shallow_x_major", 7, 3, 0, 0, 6, 2, true, {"##.....", "..###..", ".....##"}},
    {"steep_y_major", 3, 7, 0, 0, 2, 6, true, {"#..", "#..", ".#.", ".#.", ".#.", "..#", "..#"}},
    // Starting and ending inside one diamond leaves none: only the last pixel shows.
    {"inside_one_diamond", 4, 3, 1.1, 1, 1.3, 1, true, {"....", ".#..", "...."}},
    {"inside_one_diamond_without_last_pixel", 4, 3, 1.1, 1, 1.3, 1, false, {"....", "....", "...."}},
    // Ends far outside the target: clipped to the edges, every column drawn.
    {"through_the_whole_target", 5, 3, -1000, 1, 1000, 1, true, {".....", "#####", "....."}},
    {"steep_through_the_whole_target", 3, 4, 1, -500, 1, 500, true, {".#.", ".#.", ".#.", ".#."}},
    {"wholly_outside", 4, 3, -10, -5, 10, -5, true, {"....", "....", "...."}},
};

void PrintTo(const LineCase& line, std::ostream* out) { *out << line.name; }

class LineRule : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineRule, LightsThePixelsItLeaves) {
    const LineCase& line = GetParam();
    TinyDevice tiny(line.width, line.height);
    tiny.device->SetRenderState(D3DRS_LASTPIXEL, line.lastPixel);
    ASSERT_EQ(tiny.draw(D3DPT_LINELIST, {tiny.at(line.x0, line.y0), tiny.at(line.x1, line.y1)}), D3D_OK);
    const Image picture = tiny.present();
    EXPECT_EQ(pictures::toText(picture, black),
              pictures::toText(pictures::fromText(line.expected, black, white), black));
    if (HasFailure()) pictures::save(picture, std::string("line_") + line.name);
}

INSTANTIATE_TEST_SUITE_P(Rasterizer, LineRule, ::testing::ValuesIn(lineCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Rasterizer, LineStripJoinsItsLines) {
    TinyDevice tiny(5, 5);
    ASSERT_EQ(tiny.draw(D3DPT_LINESTRIP, {tiny.at(0, 0), tiny.at(4, 0), tiny.at(4, 4), tiny.at(0, 4)}),
              D3D_OK);
    EXPECT_EQ(pictures::toText(tiny.present(), black),
              pictures::toText(pictures::fromText({"#####", "....#", "....#", "....#", "#####"}, black, white),
                               black));
}

// Depth in clip space is 0..w: a line exactly on z = 0 (either sign of zero)
// stays, anything in front of it or beyond z = w is clipped away.
TEST(Rasterizer, ClipsAtTheNearAndFarPlanes) {
    const struct {
        float z0, z1;
        const char* expected;
    } cases[] = {
        {0.0f, 0.0f, "#####"},  {-0.0f, -0.0f, "#####"}, {1.0f, 1.0f, "#####"},
        {-1e-6f, -1e-6f, "....."}, {1.001f, 1.001f, "....."},
        {-1.0f, 1.0f, "..###"},  // only the half at z >= 0
    };
    for (const auto& c : cases) {
        TinyDevice tiny(5, 1);
        tiny.draw(D3DPT_LINELIST, {tiny.at(0, 0, c.z0), tiny.at(4, 0, c.z1)});
        EXPECT_EQ(pictures::toText(tiny.present(), black), std::string("\n") + c.expected)
            << "z from " << c.z0 << " to " << c.z1;
    }
}

// A mirror about Y by the float nearest pi has a tiny negative sine and puts
// positive x at a tiny positive z; a mirror with a positive sine puts it in
// front of the near plane, where it is clipped away.
TEST(Rasterizer, MirrorWithPositiveSineIsClippedAtTheNearPlane) {
    for (const float angle : {3.1415927f, -3.1415927f}) {
        TinyDevice tiny(20, 2);
        D3DXMATRIX mirror, projection;
        D3DXMatrixRotationY(&mirror, angle);
        D3DXMatrixOrthoOffCenterLH(&projection, -10, 10, -1, 1, 0, 10);
        tiny.device->SetTransform(D3DTS_WORLD, &mirror);
        tiny.device->SetTransform(D3DTS_PROJECTION, &projection);
        tiny.draw(D3DPT_LINELIST, {{1.6f, 0, 0, 0}, {4.4f, 0, 0, 0}});
        const Image picture = tiny.present();
        const bool drawn = picture.at(7, 1) == black;  // x = -3 after the mirror
        EXPECT_EQ(drawn, std::sin(angle) < 0) << "mirror angle " << angle;
    }
}

TEST(Rasterizer, DepthTiesGoToTheLaterLineAndNearerLinesWin) {
    const D3DCOLOR red = 0xFFFF0000, blue = 0xFF0000FF;
    TinyDevice tiny(5, 5);
    // Equal depths: the later line wins where they cross.
    tiny.draw(D3DPT_LINELIST, {tiny.at(0, 2, 0.5f, red), tiny.at(4, 2, 0.5f, red)});
    tiny.draw(D3DPT_LINELIST, {tiny.at(2, 0, 0.5f, blue), tiny.at(2, 4, 0.5f, blue)}, false);
    EXPECT_EQ(tiny.present().at(2, 2), pictures::blue);
    // A farther line drawn later stays behind.
    tiny.draw(D3DPT_LINELIST, {tiny.at(0, 2, 0.25f, red), tiny.at(4, 2, 0.25f, red)});
    tiny.draw(D3DPT_LINELIST, {tiny.at(2, 0, 0.75f, blue), tiny.at(2, 4, 0.75f, blue)}, false);
    EXPECT_EQ(tiny.present().at(2, 2), pictures::red);
}

// Depths closer than one step of the 16-bit buffer store the same value.
TEST(Rasterizer, DepthIsComparedAtSixteenBits) {
    TinyDevice tiny(5, 5);
    tiny.draw(D3DPT_LINELIST, {tiny.at(0, 2, 0.0f, 0xFFFF0000), tiny.at(4, 2, 0.0f, 0xFFFF0000)});
    tiny.draw(D3DPT_LINELIST, {tiny.at(2, 0, 4e-8f, 0xFF00FF00), tiny.at(2, 4, 4e-8f, 0xFF00FF00)},
              false);
    EXPECT_EQ(tiny.present().at(2, 2), pictures::green);
}

TEST(Rasterizer, AlphaByteHasNoEffect) {
    TinyDevice tiny(3, 1);
    tiny.draw(D3DPT_LINELIST, {tiny.at(0, 0, 0.5f, 0x00FF0000), tiny.at(2, 0, 0.5f, 0x00FF0000)});
    EXPECT_EQ(tiny.present().at(1, 0), pictures::red);
}

// No light is ever set and the default material is black.
TEST(Rasterizer, LitVerticesComeOutBlack) {
    TinyDevice tiny(3, 1);
    tiny.device->SetRenderState(D3DRS_LIGHTING, TRUE);
    tiny.draw(D3DPT_LINELIST, {tiny.at(0, 0, 0.5f, 0xFFFF0000), tiny.at(2, 0, 0.5f, 0xFFFF0000)});
    EXPECT_EQ(tiny.present().at(1, 0), black);
}

TEST(Rasterizer, ColoursAreShadedAlongTheLine) {
    TinyDevice tiny(5, 1);
    tiny.draw(D3DPT_LINELIST, {tiny.at(0, 0, 0.5f, 0xFF000000), tiny.at(4, 0, 0.5f, 0xFF0000FF)});
    const Image picture = tiny.present();
    EXPECT_EQ(picture.at(0, 0), 0x000000u);
    EXPECT_EQ(picture.at(2, 0), 0x000080u);
    EXPECT_EQ(picture.at(4, 0), 0x0000FFu);
}

TEST(Rasterizer, ClearsTargetAndRectangles) {
    TinyDevice tiny(4, 3);
    ASSERT_EQ(tiny.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFF00, 1.0f, 0), D3D_OK);
    const D3DRECT rect = {1, 1, 3, 2};
    ASSERT_EQ(tiny.device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    EXPECT_EQ(pictures::toText(tiny.present(), black), "\n....\n.##.\n....");
    EXPECT_EQ(tiny.present().at(0, 0), pictures::yellow);
}

// A cleared depth buffer holds the far value; clearing it to the near value
// hides lines at any depth above 0.
TEST(Rasterizer, ClearedDepthDecidesWhatShows) {
    TinyDevice tiny(3, 1);
    tiny.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    tiny.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
    tiny.draw(D3DPT_LINELIST, {tiny.at(0, 0, 0.5f), tiny.at(2, 0, 0.5f)}, false);
    EXPECT_EQ(pictures::toText(tiny.present(), black), "\n...");
}

// Rectangles that are empty, turned inside out, off the target or partly on
// it clear what of them lies on the target, and nothing else.
TEST(Rasterizer, ClearRectanglesAreCutToTheTarget) {
    const struct {
        D3DRECT rect;
        const char* picture;
    } cases[] = {
        {{1, 1, 1, 2}, "\n....\n....\n...."},        // empty
        {{3, 2, 1, 1}, "\n....\n....\n...."},        // inside out
        {{5, 0, 9, 3}, "\n....\n....\n...."},        // right of it
        {{-9, -9, -1, -1}, "\n....\n....\n...."},    // above and left of it
        {{-2, 2, 2, 9}, "\n....\n....\n##.."},       // partly below and left of it
        {{3, -5, 100, 100}, "\n...#\n...#\n...#"},  // partly right of it
        {{LONG(0x80000000), LONG(0x80000000), 0x7FFFFFFF, 0x7FFFFFFF}, "\n####\n####\n####"},  // the whole plane
    };
    for (const auto& c : cases) {
        TinyDevice tiny(4, 3);
        tiny.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
        ASSERT_EQ(tiny.device->Clear(1, &c.rect, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        EXPECT_EQ(pictures::toText(tiny.present(), black), c.picture)
            << c.rect.x1 << ", " << c.rect.y1 << " to " << c.rect.x2 << ", " << c.rect.y2;
    }
}

// Vertices a caller should not send: not numbers, infinitely far, behind the
// eye, or leaving nothing of the line in front of it. Nothing is drawn for
// them (the guard band and clipping drop them), and nothing else is touched.
TEST(Rasterizer, LinesOfNoNumbersOrBehindTheEyeDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        Vertex from, to;
    } cases[] = {
        {"a NaN end", {nan, 0, 0.5f, 0xFF000000}, {0.5f, 0, 0.5f, 0xFF000000}},
        {"an infinite end", {-inf, 0, 0.5f, 0xFF000000}, {inf, 0, 0.5f, 0xFF000000}},
        {"both ends beyond the near plane", {-1, 0, -0.5f, 0xFF000000}, {1, 0, -0.25f, 0xFF000000}},
        {"both ends beyond the far plane", {-1, 0, 1.5f, 0xFF000000}, {1, 0, 2.0f, 0xFF000000}},
    };
    for (const auto& c : cases) {
        TinyDevice tiny(4, 3);
        EXPECT_EQ(tiny.draw(D3DPT_LINELIST, {c.from, c.to}), D3D_OK) << c.what;
        EXPECT_EQ(pictures::toText(tiny.present(), black), "\n....\n....\n....") << c.what;
    }
}

// w at or below 0 puts a vertex behind the eye: a line wholly there draws
// nothing, one that crosses the eye's plane draws its part in front. Here
// w = x + 0.5, so the part in front runs from x = -0.25 (where x = -w, the
// left edge) to x = 1 (two thirds of the way to the right edge).
TEST(Rasterizer, VerticesBehindTheEyeAreClippedAway) {
    TinyDevice tiny(5, 2);
    D3DMATRIX wFromX = {{{1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f}}};
    tiny.device->SetTransform(D3DTS_PROJECTION, &wFromX);
    EXPECT_EQ(tiny.draw(D3DPT_LINELIST, {{-1, 0, 0.1f, 0xFF000000}, {-0.5f, 0, 0.1f, 0xFF000000}}), D3D_OK);
    EXPECT_EQ(pictures::toText(tiny.present(), black), "\n.....\n.....") << "both ends behind the eye";
    EXPECT_EQ(tiny.draw(D3DPT_LINELIST, {{-1, 0, 0.1f, 0xFF000000}, {1, 0, 0.1f, 0xFF000000}}), D3D_OK);
    EXPECT_EQ(pictures::toText(tiny.present(), black), "\n.....\n#####") << "the part in front";
}

// Vertices of a position alone (12 bytes, no colour) are read as such and
// drawn white, the colour a vertex without one has.
TEST(Rasterizer, VerticesWithoutAColourAreWhite) {
    TinyDevice tiny(4, 1);
    const float positions[] = {-1.0f, 0.0f, 0.5f, 0.75f, 0.0f, 0.5f};  // two vertices, nothing after them
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(tiny.device->CreateVertexBuffer(sizeof(positions), 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    void* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    std::memcpy(data, positions, sizeof(positions));
    buffer->Unlock();
    tiny.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    tiny.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    tiny.device->SetFVF(D3DFVF_XYZ);
    tiny.device->SetStreamSource(0, buffer, 0, 12);
    tiny.device->BeginScene();
    EXPECT_EQ(tiny.device->DrawPrimitive(D3DPT_LINELIST, 0, 1), D3D_OK);
    tiny.device->EndScene();
    buffer->Release();
    EXPECT_EQ(pictures::toText(tiny.present(), pictures::white), "\n####");
}

}  // namespace
