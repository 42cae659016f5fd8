// From a vertex in world units to a line on the screen: the transforms, the
// clip volume and the viewport.
#pragma once

#include <d3d9.h>

#include <cstdint>

#include "d3d9_rasterizer.h"

namespace d3d9 {

struct ClipVertex {
    float x, y, z, w;
    std::uint32_t color;
};

// Row-vector convention: (x, y, z, 1) * m.
inline ClipVertex transformVertex(const D3DMATRIX& m, float x, float y, float z,
                                  std::uint32_t color) {
    return {x * m._11 + y * m._21 + z * m._31 + m._41, x * m._12 + y * m._22 + z * m._32 + m._42,
            x * m._13 + y * m._23 + z * m._33 + m._43, x * m._14 + y * m._24 + z * m._34 + m._44,
            color};
}

D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b);

struct ScreenLine {
    ScreenVertex from, to;
    bool endKept;  // the end vertex itself survived clipping
};

// Clips the line to the view volume -w <= x, y <= w, 0 <= z <= w (closed, so
// z exactly 0 is kept) and maps what is left onto a viewport of width x height
// pixels with depth 0..1. In x and y the clip is widened by a guard band of
// two pixels, so that the cut ends fall off the target and the pixels on it
// are those of the whole line. False when nothing is left.
bool clipToScreen(const ClipVertex& from, const ClipVertex& to, int width, int height,
                  ScreenLine& line);

}  // namespace d3d9
