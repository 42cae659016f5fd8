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
        case D3DCMP_ALWAYS:
        default: return true;  // SetRenderState lets no other value in
    }
}

// Writes pixels of one line through the depth test.
struct PixelWriter {
    std::uint32_t* color;
    std::uint16_t* depthBuffer;  // null when there is no depth test
    bool depthWrite;
    D3DCMPFUNC depthFunction;
    WrittenPixels* written;

    PixelWriter(RenderTarget& target, const DepthState& depth, WrittenPixels* writtenPixels)
        : color(target.color.data()),
          depthBuffer(depth.test && !target.depth.empty() ? target.depth.data() : nullptr),
          depthWrite(depth.write),
          depthFunction(depth.function),
          written(writtenPixels) {}

    void operator()(std::size_t at, float z, std::uint32_t pixel) const {
        if (depthBuffer) {
            const std::uint16_t incoming = quantizeDepth16(z);
            if (!depthPasses(depthFunction, incoming, depthBuffer[at])) return;
            if (depthWrite) depthBuffer[at] = incoming;
        }
        color[at] = pixel;
        if (written) written->add(at);
    }
};

// ceil for |x| < 2^31, without the library call that std::ceil costs on
// x86 processors from before SSE4.1, the baseline of Debian's builds.
// Elsewhere ceil is one instruction and the conversion the dearer way: in
// WebAssembly the conversion made a changing frame 8 % slower.
inline double ceilInRange(double x) {
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__SSE4_1__)
    const double truncated = double(static_cast<long>(x));
    return truncated < x ? truncated + 1 : truncated;
#else
    return std::ceil(x);
#endif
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
                   const ScreenVertex& to, bool lastPixel, WrittenPixels* written) {
    // The device clips lines to a guard band just around the target; farther
    // or non-finite ends are not lines this rasterizer is for.
    constexpr double farthest = 1 << 30;
    for (const double coordinate : {from.x, from.y, to.x, to.y})
        if (!(std::abs(coordinate) < farthest)) return;
    const bool xMajor = std::abs(to.x - from.x) >= std::abs(to.y - from.y);
    const double direction = (xMajor ? to.x < from.x : to.y < from.y) ? -1.0 : 1.0;
    const double u0 = direction * (xMajor ? from.x : from.y);
    const double u1 = direction * (xMajor ? to.x : to.y);
    const double v0 = xMajor ? from.y : from.x;
    const double v1 = xMajor ? to.y : to.x;
    const double length = u1 - u0;

    const PixelWriter write(target, depth, written);
    const std::size_t width = std::size_t(target.width);
    if (length > 0) {
        const double slope = (v1 - v0) / length, perLength = 1 / length;
        // Whether the line leaves the diamond of column c, whose centre row it
        // passes at minor offset e: the exact test, needed at the two ends only.
        const auto leavesDiamond = [&](double c, double e) {
            const double d = exitDistance(e, slope), exit = c + d;
            // Ends exactly on the exit point count as inside where the diamond owns it.
            const bool owned = (u0 == exit || exit == u1) &&
                               (xMajor ? ownsBoundaryPoint(direction * d, e + slope * d, true)
                                       : ownsBoundaryPoint(e + slope * d, direction * d, false));
            const bool startsBefore = u0 < exit || (u0 == exit && owned);
            const bool endsBeyond = exit < u1 || (exit == u1 && !owned);
            return startsBefore && endsBeyond;
        };
        // Column c can be left inside the segment only if c + 1/2 > u0 and c < u1;
        // columns off the target are not visited at all.
        const int extent = xMajor ? target.width : target.height;
        const double lowest = direction > 0 ? 0.0 : 1.0 - extent;
        const double highest = direction > 0 ? extent - 1.0 : 0.0;
        const double first = std::max(std::floor(u0 - 0.5) + 1, lowest);
        const double last = std::min(std::ceil(u1) - 1, highest);
        const int minorExtent = xMajor ? target.height : target.width;
        const float dz = to.z - from.z;
        for (double c = first; c <= last; ++c) {
            const double vc = v0 + slope * (c - u0);
            const double row = ceilInRange(vc - 0.5);  // at a tie, the upper row / left column
            if (row < 0 || row >= minorExtent) continue;
            if ((c < u0 || c + 0.5 > u1) && !leavesDiamond(c, vc - row)) continue;
            const auto major = std::size_t(direction * c), minor = std::size_t(row);
            const float t = float(std::clamp((c - u0) * perLength, 0.0, 1.0));
            write(xMajor ? minor * width + major : major * width + minor, from.z + dz * t,
                  mixColor(from.color, to.color, t));
        }
    }

    if (lastPixel) {
        const double x = std::floor(to.x + 0.5), y = std::floor(to.y + 0.5);  // the square holding it
        if (x >= 0 && y >= 0 && x < target.width && y < target.height)
            write(std::size_t(y) * width + std::size_t(x), to.z, to.color);
    }
}

}  // namespace d3d9
