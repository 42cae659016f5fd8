// Aliased one-pixel lines into a render target, with the depth test.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <vector>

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

// The pixels lines wrote, by index into the target, as many as the room
// reserved for them; past that only the fact that there were more is kept.
// Adding never allocates.
struct WrittenPixels {
    std::vector<std::uint32_t> at;
    bool overflowed = false;
    void add(std::size_t index) {
        if (at.size() < at.capacity()) at.push_back(std::uint32_t(index));
        else overflowed = true;
    }
};

// Lights the pixels whose diamond the line leaves on its way from `from` to
// `to`, and with `lastPixel` the pixel that holds `to`. Pixels outside the
// target are dropped, so any coordinates are safe. Each pixel written goes
// into `written`, where given.
void rasterizeLine(RenderTarget& target, const DepthState& depth, const ScreenVertex& from,
                   const ScreenVertex& to, bool lastPixel, WrittenPixels* written = nullptr);

}  // namespace d3d9
