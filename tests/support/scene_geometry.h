// The scene's geometry as the tests know it from its description, and ways to
// measure where its outlines show in a picture.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "image.h"

namespace scene_geometry {

struct Point {
    double x, y;
};

// The outlines in world units, built from their description: an ellipse of
// semi-axes a and b, then the placement that its world transform stands for.
extern const std::vector<Point> redOutline, blueOutline, greenOutline;

// Where a world point shows in a client area of width x height: the view is
// 20 units wide and as tall as the client area's proportions make it.
struct View {
    int width, height;
    double pixelsPerUnit() const { return width / 20.0; }
    Point toScreen(Point p) const {
        return {width / 2.0 + p.x * pixelsPerUnit(), height / 2.0 - p.y * pixelsPerUnit()};
    }
};

// Colours survive the stretch's averaging as their own tint: blue is the only
// colour with any blue in it, and only red and green pull red and green apart.
bool isRedTint(std::uint32_t c);
bool isGreenTint(std::uint32_t c);
bool isBlueTint(std::uint32_t c);

struct Extent {
    double low = 1e9, high = -1e9;
    void add(double v);
};

// The extents of the pixels of one tint along an axis at `degrees` and across
// it, in pixels.
std::pair<Extent, Extent> measure(const Image& image, bool (*tint)(std::uint32_t), double degrees);
// The same extents of an outline's vertices as the view shows them.
std::pair<Extent, Extent> expected(const std::vector<Point>& points, const View& view, double degrees);

std::vector<Point> crossings(const std::vector<Point>& first, const std::vector<Point>& second);

}  // namespace scene_geometry
