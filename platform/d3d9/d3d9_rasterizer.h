// Aliased one-pixel lines into a render target, with the depth test.
#pragma once

#include <d3d9.h>

#include <cstdint>

#include "d3d9_render_target.h"

namespace d3d9 {

// A vertex after the viewport: x and y in pixels (pixel centres at integers),
// z the depth in 0..1.
struct ScreenVertex {
    double x, y;
    float z;
    std::uint32_t color;  // 0x00RRGGBB
};

struct DepthState {
    bool test = false;
    bool write = false;
    D3DCMPFUNC function = D3DCMP_LESSEQUAL;
};

// Lights the pixels whose diamond the line leaves on its way from `from` to
// `to`, and with `lastPixel` the pixel that holds `to`. Pixels outside the
// target are dropped, so any coordinates are safe.
void rasterizeLine(RenderTarget& target, const DepthState& depth, const ScreenVertex& from,
                   const ScreenVertex& to, bool lastPixel);

}  // namespace d3d9
