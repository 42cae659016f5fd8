// The diamond-exit rule, as current hardware draws aliased lines.
//
// Around each pixel centre (cx, cy) lies the diamond |x - cx| + |y - cy| < 1/2.
// A pixel is lit when the line, travelling from its start to its end, leaves
// that diamond. For an x-major line the diamond owns its two lower edges and
// its bottom corner (lower = larger y); for a y-major line its right corner
// too. D3DRS_LASTPIXEL (on by default) lights the pixel whose square
// [i - 1/2, i + 1/2) x [j - 1/2, j + 1/2) holds the end point as well.
//
// The rasterizer works in (u, v): u along the major axis, v along the minor,
// mirrored in u where needed so that the line always travels towards +u. With
// |slope| <= 1 a line meets the diamonds of column c only in the one whose
// centre row is nearest to its height v(c) at the column's centre, and passes
// right through that diamond when both of its ends lie outside it: only the
// first and the last column need the exact exit test.
#include "d3d9_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace d3d9 {

namespace {

bool depthPasses(D3DCMPFUNC function, std::uint16_t incoming, std::uint16_t stored) {
    switch (function) {
        case D3DCMP_NEVER: return false;
        case D3DCMP_LESS: return incoming < stored;
        case D3DCMP_EQUAL: return incoming == stored;
        case D3DCMP_LESSEQUAL: return incoming <= stored;
        case D3DCMP_GREATER: return incoming > stored;
        case D3DCMP_NOTEQUAL: return incoming != stored;
        case D3DCMP_GREATEREQUAL: return incoming >= stored;
        case D3DCMP_ALWAYS: return true;
    }
    return true;
}

void plot(RenderTarget& target, const DepthState& depth, int x, int y, float z,
          std::uint32_t color) {
    const std::size_t at = std::size_t(y) * std::size_t(target.width) + std::size_t(x);
    if (depth.test && !target.depth.empty()) {
        const std::uint16_t incoming = quantizeDepth16(z);
        if (!depthPasses(depth.function, incoming, target.depth[at])) return;
        if (depth.write) target.depth[at] = incoming;
    }
    target.color[at] = color;
}

bool inside(const RenderTarget& target, double x, double y) {
    return x >= 0 && y >= 0 && x < target.width && y < target.height;
}

// How far along u from the column centre the line leaves the diamond, given
// its minor offset e = v(c) - row in (-1/2, 1/2] and its slope m, |m| <= 1:
// the first d > 0 where |d| + |e + m d| reaches 1/2.
double exitDistance(double e, double m) {
    double exit = std::numeric_limits<double>::infinity();
    if (1 + m > 0) {  // through an edge on the +v side
        const double d = (0.5 - e) / (1 + m);
        if (e + m * d >= 0) exit = d;
    }
    if (1 - m > 0) {  // through an edge on the -v side
        const double d = (0.5 + e) / (1 - m);
        if (e + m * d <= 0) exit = std::min(exit, d);
    }
    return exit;
}

// Whether the diamond owns the point of its boundary at offset (x, y) from its
// centre, screen y growing downwards.
bool ownsBoundaryPoint(double x, double y, bool xMajor) {
    if (y > 0) return true;                  // the lower edges and the bottom corner
    if (y == 0) return x > 0 && !xMajor;     // the right corner, for y-major lines only
    return false;                            // the upper edges and the top corner
}

}  // namespace

void rasterizeLine(RenderTarget& target, const DepthState& depth, const ScreenVertex& from,
                   const ScreenVertex& to, bool lastPixel) {
    const bool xMajor = std::abs(to.x - from.x) >= std::abs(to.y - from.y);
    const double direction = (xMajor ? to.x < from.x : to.y < from.y) ? -1.0 : 1.0;
    const double u0 = direction * (xMajor ? from.x : from.y);
    const double u1 = direction * (xMajor ? to.x : to.y);
    const double v0 = xMajor ? from.y : from.x;
    const double v1 = xMajor ? to.y : to.x;
    const double length = u1 - u0;

    if (length > 0) {
        const double slope = (v1 - v0) / length;
        // Column c can be left inside the segment only if c + 1/2 > u0 and c < u1;
        // columns off the target are not visited at all.
        const int extent = xMajor ? target.width : target.height;
        const double lowest = direction > 0 ? 0.0 : 1.0 - extent;
        const double highest = direction > 0 ? extent - 1.0 : 0.0;
        const double first = std::max(std::floor(u0 - 0.5) + 1, lowest);
        const double last = std::min(std::ceil(u1) - 1, highest);
        for (double c = first; c <= last; ++c) {
            const double vc = v0 + slope * (c - u0);
            const double row = std::ceil(vc - 0.5);  // at a tie, the upper row / left column
            if (c < u0 || c + 0.5 > u1) {
                const double e = vc - row, d = exitDistance(e, slope), exit = c + d;
                // Ends exactly on the exit point count as inside where the diamond owns it.
                const bool owned = (u0 == exit || exit == u1) &&
                                   (xMajor ? ownsBoundaryPoint(direction * d, e + slope * d, true)
                                           : ownsBoundaryPoint(e + slope * d, direction * d, false));
                const bool startsBefore = u0 < exit || (u0 == exit && owned);
                const bool endsBeyond = exit < u1 || (exit == u1 && !owned);
                if (!startsBefore || !endsBeyond) continue;
            }
            const double x = xMajor ? direction * c : row;
            const double y = xMajor ? row : direction * c;
            if (!inside(target, x, y)) continue;
            const float t = float(std::clamp((c - u0) / length, 0.0, 1.0));
            plot(target, depth, int(x), int(y), from.z + (to.z - from.z) * t,
                 mixColor(from.color, to.color, t));
        }
    }

    if (lastPixel) {
        const double x = std::floor(to.x + 0.5), y = std::floor(to.y + 0.5);
        if (inside(target, x, y)) plot(target, depth, int(x), int(y), to.z, to.color);
    }
}

}  // namespace d3d9
