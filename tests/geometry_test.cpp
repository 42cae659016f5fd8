// The axes and the ellipse outlines in their vertex buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "offscreen_scene.h"
#include "scene/scene.h"

namespace {

// Builds the axes and ellipses through the scene's own builders, then reads the vertex buffers
// back and checks positions, colours and counts. A builder leaves its result in axesBuffer or
// ellipseBuffer, and contents() copies that buffer into a vector for the checks. The build has to
// come first, because the next build may refill or replace what the pointer refers to.
class Geometry : public ::testing::Test {
protected:
    static std::vector<ColorVertex> contents(IDirect3DVertexBuffer9* buffer) {
        D3DVERTEXBUFFER_DESC desc;
        EXPECT_EQ(buffer->GetDesc(&desc), D3D_OK);
        void* data = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
        // The count comes from the buffer's full size, so a buffer longer than its outline shows
        // up as extra vertices: 64 bytes at 16 each give 4.
        std::vector<ColorVertex> vertices(desc.Size / sizeof(ColorVertex));
        // Copied before Unlock, since the locked pointer is not valid afterwards.
        std::memcpy(vertices.data(), data, desc.Size);
        buffer->Unlock();
        return vertices;
    }

    OffscreenScene scene;  // the device the builders need
};

TEST_F(Geometry, AxesAreFourOpaqueBlackVerticesInSixtyFourBytes) {
    buildAxes();
    const auto vertices = contents(axesBuffer);
    ASSERT_EQ(vertices.size() * sizeof(ColorVertex), 64u);
    const float expected[4][2] = {{-10, 0}, {10, 0}, {0, -10}, {0, 10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(vertices[i].x, expected[i][0]);
        EXPECT_EQ(vertices[i].y, expected[i][1]);
        EXPECT_EQ(vertices[i].z, 0.0f);
        EXPECT_EQ(vertices[i].color, 0xFF000000u);
    }
}

TEST_F(Geometry, EllipseRunsCounterClockwiseFromTheRightEndBackToIt) {
    buildEllipse(6.0f, 3.0f, 50, 0xFF123456);
    const auto v = contents(ellipseBuffer);
    ASSERT_EQ(v.size(), 51u);
    EXPECT_EQ(v[0].x, 6.0f);
    EXPECT_EQ(v[0].y, 0.0f);
    // Fifty segments step 7.2 degrees each, so vertex 25 lies at 180 degrees and vertex 50 at 360,
    // back on vertex 0. Sines and cosines there are rounded, hence the tolerance.
    EXPECT_NEAR(v[25].x, -6.0f, 1e-5);
    EXPECT_NEAR(v[25].y, 0.0f, 1e-5);
    EXPECT_NEAR(v[50].x, 6.0f, 1e-5);
    EXPECT_NEAR(v[50].y, 0.0f, 1e-5);
    EXPECT_GT(v[1].y, 0.0f) << "the upper half comes first";
    EXPECT_LT(v[26].y, 0.0f);
    for (const ColorVertex& vertex : v) {
        EXPECT_EQ(vertex.z, 0.0f);
        EXPECT_EQ(vertex.color, 0xFF123456u);
        // On the ellipse within float rounding.
        EXPECT_NEAR(vertex.x * vertex.x / 36 + vertex.y * vertex.y / 9, 1.0, 1e-5);
    }
}

// The top and bottom fall between vertices, so the outline passes just inside (0, +-1).
TEST_F(Geometry, NarrowEllipseTouchesItsEndsButNotItsTopAndBottom) {
    buildEllipse(4.0f, 1.0f, 50, 0xFF00FF00);
    const auto v = contents(ellipseBuffer);
    float minX = 1e9f, maxX = -1e9f, maxY = 0;
    for (const ColorVertex& vertex : v) {
        minX = std::min(minX, vertex.x);
        maxX = std::max(maxX, vertex.x);
        maxY = std::max(maxY, std::abs(vertex.y));
    }
    EXPECT_NEAR(minX, -4.0f, 1e-5);
    EXPECT_EQ(maxX, 4.0f);
    // Vertices 12 and 13 lie at 86.4 and 93.6 degrees, either side of the top, and 37 and 38
    // mirror them below; the height reached is about 0.998.
    const double sin864 = std::sin(86.4 * M_PI / 180);
    EXPECT_NEAR(maxY, sin864, 1e-5);
    for (const int i : {12, 13, 37, 38}) EXPECT_NEAR(std::abs(v[i].y), sin864, 1e-5) << "vertex " << i;
}

TEST_F(Geometry, AlphaIsStoredAsGiven) {
    buildEllipse(6.0f, 3.0f, 50, 0x00FF0000);
    // Forcing the colour opaque would give 0xFFFF0000 here.
    EXPECT_EQ(contents(ellipseBuffer)[7].color, 0x00FF0000u);
}

TEST_F(Geometry, OneSegmentGivesTwoVerticesAtTheRightEnd) {
    buildEllipse(6.0f, 3.0f, 1, 0xFF000000);
    const auto v = contents(ellipseBuffer);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].x, 6.0f);
    EXPECT_NEAR(v[1].x, 6.0f, 1e-5);
    EXPECT_NEAR(v[1].y, 0.0f, 1e-5);
}

// Fewer than one segment builds nothing, and leaves nothing stale to draw from.
TEST_F(Geometry, NoSegmentsLeaveTheSlotEmpty) {
    // The last value is the largest INT, where adding one for the closing vertex would overflow.
    for (const INT segments : {0, -1, -50, INT(0x7FFFFFFF)}) {
        // Fills the slot on each pass, so that finding it null proves the second call emptied it.
        buildEllipse(6.0f, 3.0f, 50, 0xFF000000);
        ASSERT_NE(ellipseBuffer, nullptr);
        buildEllipse(6.0f, 3.0f, segments, 0xFF000000);
        EXPECT_EQ(ellipseBuffer, nullptr) << segments << " segments";
    }
}

// Frame after frame the same lengths come back: the buffers are reused.
TEST_F(Geometry, BuffersOfTheSameLengthAreReused) {
    buildEllipse(6.0f, 3.0f, 50, 0xFFFF0000);
    IDirect3DVertexBuffer9* first = ellipseBuffer;
    buildEllipse(4.0f, 1.0f, 50, 0xFF00FF00);
    EXPECT_EQ(ellipseBuffer, first);
    EXPECT_EQ(contents(ellipseBuffer)[0].x, 4.0f) << "refilled with the new outline";
    // A different length must not keep the 51-vertex buffer: 20 segments need exactly 21.
    buildEllipse(4.0f, 1.0f, 20, 0xFF00FF00);
    EXPECT_EQ(contents(ellipseBuffer).size(), 21u);
}

}  // namespace
