// The whole frame, probed at points derived from the scene's geometry: where
// each outline must be, what colour wins where they cross, and that the
// proportions survive any client area shape.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "offscreen_scene.h"
#include "pictures.h"
#include "scene_geometry.h"

namespace {

using namespace scene_geometry;
using pictures::black;
using pictures::blue;
using pictures::green;
using pictures::red;
using pictures::yellow;

class Frame : public ::testing::Test {
protected:
    Image draw(int width, int height) {
        scene.resizeClient(width, height);
        scene.drawFrame();
        return scene.presented();
    }
    void TearDown() override {
        if (HasFailure() && last.width > 0)
            std::printf("picture: %s\n",
                        pictures::save(last, ::testing::UnitTest::GetInstance()->current_test_info()->name()).c_str());
    }

    OffscreenScene scene;
    Image last;
};

TEST_F(Frame, At800x600EveryOutlineIsWhereItsGeometrySays) {
    last = draw(800, 600);
    const View view{800, 600};
    ASSERT_EQ(last.width, 800);
    ASSERT_EQ(last.height, 600);

    const struct {
        const char* what;
        int x, y;
        std::uint32_t color;
    } probes[] = {
        {"background, top left", 5, 5, yellow},
        {"background, bottom right", 795, 595, yellow},
        {"background, inside the red outline", 600, 280, yellow},
        {"X axis at the left edge", 0, 300, black},
        {"X axis at the right edge", 799, 300, black},
        {"X axis, left", 100, 300, black},
        {"Y axis clipped at the top edge", 400, 0, black},
        {"Y axis clipped at the bottom edge", 400, 599, black},
        {"Y axis, below", 400, 500, black},
    };
    for (const auto& probe : probes)
        EXPECT_EQ(last.at(probe.x, probe.y), probe.color) << probe.what;

    // Every vertex of every outline shows its colour within a pixel, where no
    // later outline covers it.
    const struct {
        const char* name;
        const std::vector<Point>& points;
        std::uint32_t color;
    } outlines[] = {{"red", redOutline, red}, {"blue", blueOutline, blue}, {"green", greenOutline, green}};
    for (const auto& o : outlines) {
        int shown = 0;
        for (const Point& p : o.points) {
            const Point s = view.toScreen(p);
            bool found = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = int(std::lround(s.x)) + dx, y = int(std::lround(s.y)) + dy;
                    if (x >= 0 && y >= 0 && x < 800 && y < 600 && last.at(x, y) == o.color) found = true;
                }
            shown += found;
        }
        EXPECT_GE(shown, 49) << o.name << " outline: " << shown << " of 51 vertices show";
    }
}

TEST_F(Frame, OutlinesHaveTheirCentresAndSizes) {
    last = draw(800, 600);
    const View view{800, 600};
    const double unit = view.pixelsPerUnit();
    const struct {
        const char* name;
        bool (*tint)(std::uint32_t);
        const std::vector<Point>& points;
        double degrees;  // the major axis
        Point centre;
        double length, width;  // in world units
    } cases[] = {
        {"red", isRedTint, redOutline, -30, {4, 0}, 12, 6},
        {"blue", isBlueTint, blueOutline, -30, {2 * std::sqrt(3.0), -2}, 12, 6},
        {"green", isGreenTint, greenOutline, 105, {-3, 0}, 8, 2},
    };
    for (const auto& c : cases) {
        const auto [along, across] = measure(last, c.tint, c.degrees);
        const auto [wantAlong, wantAcross] = expected(c.points, view, c.degrees);
        // The outline's pixels reach its vertices' extremes within a pixel.
        EXPECT_NEAR(along.high - along.low, c.length * unit, 2.0) << c.name << " length";
        EXPECT_NEAR(across.high - across.low, c.width * unit, 2.0) << c.name << " width";
        EXPECT_NEAR(along.low, wantAlong.low, 1.0) << c.name;
        EXPECT_NEAR(along.high, wantAlong.high, 1.0) << c.name;
        EXPECT_NEAR(across.low, wantAcross.low, 1.0) << c.name;
        EXPECT_NEAR(across.high, wantAcross.high, 1.0) << c.name;
        const Point centre = view.toScreen(c.centre);
        const double r = c.degrees * M_PI / 180;
        EXPECT_NEAR((along.low + along.high) / 2, centre.x * std::cos(r) - centre.y * std::sin(r), 1.0)
            << c.name << " centre";
        EXPECT_NEAR((across.low + across.high) / 2, -centre.x * std::sin(r) - centre.y * std::cos(r), 1.0)
            << c.name << " centre";
    }
}

// How many 8-connected pieces the pixels of `color` make within `radius` of a point.
int pieces(const Image& image, Point centre, std::uint32_t color, int radius = 6) {
    const int cx = int(std::lround(centre.x)), cy = int(std::lround(centre.y));
    const int side = 2 * radius + 1;
    std::vector<int> seen(std::size_t(side * side), 0);
    auto inWindow = [&](int x, int y) {
        return std::abs(x - cx) <= radius && std::abs(y - cy) <= radius && x >= 0 && y >= 0 &&
               x < image.width && y < image.height && image.at(x, y) == color;
    };
    auto slot = [&](int x, int y) -> int& { return seen[std::size_t((y - cy + radius) * side + x - cx + radius)]; };
    int count = 0;
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            if (!inWindow(x, y) || slot(x, y)) continue;
            ++count;
            std::vector<std::pair<int, int>> stack{{x, y}};
            slot(x, y) = 1;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (inWindow(px + dx, py + dy) && !slot(px + dx, py + dy)) {
                            slot(px + dx, py + dy) = 1;
                            stack.push_back({px + dx, py + dy});
                        }
            }
        }
    return count;
}

// At equal depth the outline drawn later covers the earlier one: where two
// outlines share a pixel at a crossing, the earlier one is broken there and
// the later one runs on unbroken.
TEST_F(Frame, LaterOutlinesAreOnTopWhereTheyCross) {
    last = draw(800, 600);
    const View view{800, 600};
    const auto redBlue = crossings(redOutline, blueOutline);
    ASSERT_EQ(redBlue.size(), 2u);
    for (const Point& p : redBlue)
        EXPECT_EQ(pieces(last, view.toScreen(p), blue), 1)
            << "blue is broken where it crosses red at (" << p.x << ", " << p.y << ")";

    // The green outline is a hair beyond z = 0, within the same 16-bit depth
    // as the axis; it runs across the axis's row, so they always share a pixel.
    const auto greenAxis = crossings(greenOutline, {{-10, 0}, {10, 0}});
    ASSERT_EQ(greenAxis.size(), 2u);
    for (const Point& p : greenAxis) {
        const Point s = view.toScreen(p);
        EXPECT_EQ(last.at(int(std::ceil(s.x - 0.5)), 300), green) << "green crosses the X axis at x = " << p.x;
        EXPECT_GE(pieces(last, s, black), 2) << "the X axis runs under green at x = " << p.x;
    }
}

TEST_F(Frame, SuccessiveFramesAreIdentical) {
    const Image first = draw(800, 600);
    scene.drawFrame();
    last = scene.presented();
    EXPECT_TRUE(first == last);
}

// The back buffer stays 800 x 600 and Present stretches it; the projection
// follows the client area, so a unit stays as long across as down.
TEST_F(Frame, ProportionsSurviveAnyClientArea) {
    for (const auto& [w, h] : {std::pair{400, 600}, {1000, 400}, {600, 600}, {800, 600}}) {
        last = draw(w, h);
        const View view{w, h};
        const auto [along, across] = measure(last, isRedTint, 0);
        const auto [wantAlong, wantAcross] = expected(redOutline, view, 0);
        EXPECT_NEAR(along.low, wantAlong.low, 1.0) << w << " x " << h;
        EXPECT_NEAR(along.high, wantAlong.high, 1.0) << w << " x " << h;
        EXPECT_NEAR(across.low, wantAcross.low, 1.0) << w << " x " << h;
        EXPECT_NEAR(across.high, wantAcross.high, 1.0) << w << " x " << h;
        if (HasFailure()) {
            pictures::save(last, "proportions_" + std::to_string(w) + "x" + std::to_string(h));
            break;
        }
    }
}

}  // namespace
