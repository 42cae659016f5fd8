// The projection that keeps the scene's proportions in any client area.
#include <gtest/gtest.h>

#include <fenv.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "graphics/device.h"
#include "offscreen_scene.h"
#include "scene/scene.h"

namespace {

D3DMATRIX projection() {
    D3DMATRIX m = {};
    EXPECT_EQ(device->GetTransform(D3DTS_PROJECTION, &m), D3D_OK);
    return m;
}

bool same(const D3DMATRIX& a, const D3DMATRIX& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// The bits of a float as stored. NOTE: x87 (i386) keeps a quotient in
// extended precision until it is stored, so comparing a stored float with
// one just computed compares two different numbers.
std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(Projection, ViewIsTwentyUnitsWideAndAsTallAsTheClientAreaIsInProportion) {
    OffscreenScene scene;
    const struct {
        INT width, height;
        float viewHeight;
    } cases[] = {
        {800, 600, 15.0f},
        {640, 640, 20.0f},
        {600, 800, float(80.0 / 3.0)},
        {1000, 400, 8.0f},
        {1, 65535, float(65535.0 * 20.0)},
    };
    for (const auto& c : cases) {
        setProjection(c.width, c.height);
        const D3DMATRIX m = projection();
        EXPECT_EQ(m._11, 0.1f) << c.width << " x " << c.height;
        EXPECT_EQ(bitsOf(m._22), bitsOf(2.0f / c.viewHeight)) << m._22 << " at " << c.width << " x " << c.height;
        EXPECT_EQ(m._33, 0.1f);
        EXPECT_EQ(m._41, 0.0f);
        EXPECT_EQ(m._42, 0.0f) << "centred on the origin";
        EXPECT_EQ(m._43, 0.0f) << "z = 0 stays on the near plane";
    }
}

TEST(Projection, ScalingBothSidesChangesNothing) {
    OffscreenScene scene;
    setProjection(800, 600);
    const D3DMATRIX reference = projection();
    for (const auto& [w, h] : {std::pair{400, 300}, {1600, 1200}, {1000, 750}, {4, 3}}) {
        setProjection(w, h);
        EXPECT_TRUE(same(projection(), reference)) << w << " x " << h;
    }
}

// Minimising sends 0 x 0 and a flattened window a zero height: with
// floating-point traps on, neither may trap, and the last projection stays.
TEST(Projection, ZeroSizesKeepTheLastProjectionWithoutTrapping) {
    OffscreenScene scene;
    setProjection(600, 800);
    const D3DMATRIX reference = projection();
    feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    for (const auto& [w, h] : {std::pair{0, 0}, {0, 600}, {800, 0}, {-5, 600}}) setProjection(w, h);
    fedisableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    EXPECT_TRUE(same(projection(), reference));
}

TEST(Projection, WithoutADeviceNothingHappens) {
    ASSERT_EQ(device, nullptr);
    setProjection(800, 600);  // as the window's first WM_SIZE does, before the device exists
}

}  // namespace
