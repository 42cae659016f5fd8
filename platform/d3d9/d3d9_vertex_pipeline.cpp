/*
 * Cuts a line between two clip-space vertices and maps the rest to the screen. clipToScreen
 * measures both ends against six planes, narrows the kept stretch to two parameters, and
 * interpolates position and colour there. Only then does toScreen divide by w, which may be zero
 * or negative before the cut.
 */
#include "d3d9_vertex_pipeline.h"

#include <cmath>

namespace d3d9 {

// With row vectors the product applies a first, then b.
D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX product;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            product.m[row][col] = a.m[row][0] * b.m[0][col] + a.m[row][1] * b.m[1][col] +
                                  a.m[row][2] * b.m[2][col] + a.m[row][3] * b.m[3][col];
    return product;
}

namespace {

// A NaN compares false with < 0, so without this test it would pass for inside.
bool finite(const ClipVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

ClipVertex along(const ClipVertex& from, const ClipVertex& to, float t) {
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
            from.z + (to.z - from.z) * t, from.w + (to.w - from.w) * t, 0};
}

ScreenVertex toScreen(const ClipVertex& v, std::uint32_t color, int width, int height) {
    // Pixel centres at integers: x = -1 lands on the centre of column 0.
    const double x = v.x / double(v.w), y = v.y / double(v.w);
    return {(1 + x) * width / 2, (1 - y) * height / 2, float(v.z / v.w), color};
}

}  // namespace

bool clipToScreen(const ClipVertex& from, const ClipVertex& to, int width, int height,
                  ScreenLine& line) {
    if (!finite(from) || !finite(to)) return false;
    // Clip space is 2 across, so 4 / width is two pixels: at width 64, x / w = -1.0625 lands on
    // column -2.
    const float guardX = 1 + 4.0f / float(width), guardY = 1 + 4.0f / float(height);
    // Signed distances to the six planes; a point is inside where all are >= 0.
    auto distances = [&](const ClipVertex& v, float (&d)[6]) {
        d[0] = guardX * v.w + v.x;
        d[1] = guardX * v.w - v.x;
        d[2] = guardY * v.w + v.y;
        d[3] = guardY * v.w - v.y;
        d[4] = v.z;  // compared with >= 0, so -0.0 is inside
        d[5] = v.w - v.z;
    };
    float d0[6], d1[6];
    distances(from, d0);
    distances(to, d1);
    float enter = 0, leave = 1;
    for (int plane = 0; plane < 6; ++plane) {
        if (d0[plane] < 0 && d1[plane] < 0) return false;
        // Just one end is outside here, so the divisor is not zero: distances -1 and 3 give 0.25.
        if (d0[plane] < 0) enter = std::fmax(enter, d0[plane] / (d0[plane] - d1[plane]));
        if (d1[plane] < 0) leave = std::fmin(leave, d0[plane] / (d0[plane] - d1[plane]));
    }
    if (enter > leave) return false;

    const ClipVertex start = enter > 0 ? along(from, to, enter) : from;
    const ClipVertex end = leave < 1 ? along(from, to, leave) : to;
    // A point with x, y, z and w all 0 is inside every plane, yet cannot be divided by w.
    if (!(start.w > 0) || !(end.w > 0)) return false;
    line.from = toScreen(start, mixColor(from.color, to.color, enter), width, height);
    line.to = toScreen(end, mixColor(from.color, to.color, leave), width, height);
    line.endKept = leave >= 1;
    return true;
}

}  // namespace d3d9
