/*
 * Builds three ellipse outlines as closed runs of points and finds where they should show and
 * where they do. For the first, expected() takes vertices through a View; for the second,
 * measure() scans a picture for tinted pixels. Both reduce to extents along and across the same
 * turned axis, in pixels, so that the two can be compared directly.
 */
#include "scene_geometry.h"

#include <algorithm>
#include <cmath>

namespace scene_geometry {

namespace {

std::vector<Point> outline(double a, double b, const std::function<Point(Point)>& place) {
    std::vector<Point> points;
    // Step 50 comes round to the start again, so 51 points make 50 segments and the outline closes
    // without a special case.
    for (int i = 0; i <= 50; ++i) {
        const double t = 2 * M_PI * i / 50;
        points.push_back(place({a * std::cos(t), b * std::sin(t)}));
    }
    return points;
}

Point turned(Point p, double degrees) {
    const double r = degrees * M_PI / 180;
    return {p.x * std::cos(r) - p.y * std::sin(r), p.x * std::sin(r) + p.y * std::cos(r)};
}

// Screen y grows downwards: flipped, to measure in the world's sense.
std::pair<double, double> alongAndAcross(double x, double y, double degrees) {
    const double r = degrees * M_PI / 180;
    // At 0 degrees the pixel (3, 5) gives 3 along and -5 across.
    return {x * std::cos(r) - y * std::sin(r), -x * std::sin(r) - y * std::cos(r)};
}

std::optional<Point> crossing(Point a, Point b, Point c, Point d) {
    const double denominator = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
    // Parallel segments, and those without length, count as not crossing, even where they overlap.
    if (std::abs(denominator) < 1e-12) return std::nullopt;
    const double t = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / denominator;
    const double u = ((c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x)) / denominator;
    // Ends are included, so a crossing exactly at a shared vertex can be found once for each
    // segment that meets there.
    if (t < 0 || t > 1 || u < 0 || u > 1) return std::nullopt;
    return Point{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

}  // namespace

// Red: turned by -30 degrees, then moved to (4, 0). Blue: moved, then turned
// about the origin. Green: turned by 75 degrees, moved to (3, 0), mirrored in x.
const std::vector<Point> redOutline =
    outline(6, 3, [](Point p) { p = turned(p, -30); return Point{p.x + 4, p.y}; });
// Turning last swings the centre too, from (4, 0) to about (3.46, -2); red's centre stays at (4,
// 0).
const std::vector<Point> blueOutline = outline(6, 3, [](Point p) { return turned({p.x + 4, p.y}, -30); });
const std::vector<Point> greenOutline =
    outline(4, 1, [](Point p) { p = turned(p, 75); return Point{-(p.x + 3), p.y}; });

// The channels become int before the subtraction: unsigned, a green above the red would wrap round
// and pass as red.
bool isRedTint(std::uint32_t c) { return int((c >> 16) & 0xFF) - int((c >> 8) & 0xFF) >= 40; }
bool isGreenTint(std::uint32_t c) { return int((c >> 8) & 0xFF) - int((c >> 16) & 0xFF) >= 40; }
bool isBlueTint(std::uint32_t c) { return (c & 0xFF) >= 40; }

// The limits start inverted, so the first value sets both; an extent still at low 1e9 and high
// -1e9 has had nothing added.
void Extent::add(double v) {
    low = std::min(low, v);
    high = std::max(high, v);
}

std::pair<Extent, Extent> measure(const Image& image, bool (*tint)(std::uint32_t), double degrees) {
    Extent along, across;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (tint(image.at(x, y))) {
                const auto [a, b] = alongAndAcross(x, y, degrees);
                along.add(a);
                across.add(b);
            }
    return {along, across};
}

std::pair<Extent, Extent> expected(const std::vector<Point>& points, const View& view, double degrees) {
    Extent along, across;
    for (const Point& p : points) {
        const Point s = view.toScreen(p);
        const auto [a, b] = alongAndAcross(s.x, s.y, degrees);
        along.add(a);
        across.add(b);
    }
    return {along, across};
}

std::vector<Point> crossings(const std::vector<Point>& first, const std::vector<Point>& second) {
    std::vector<Point> found;
    for (std::size_t i = 0; i + 1 < first.size(); ++i)
        for (std::size_t j = 0; j + 1 < second.size(); ++j)
            if (auto p = crossing(first[i], first[i + 1], second[j], second[j + 1])) found.push_back(*p);
    return found;
}

}  // namespace scene_geometry
