// The back buffer (X8R8G8B8) and its automatic 16-bit depth buffer.
#pragma once

#include <cmath>
#include <cstdint>

#include "d3d9_page_memory.h"

namespace d3d9 {

struct RenderTarget {
    int width = 0;
    int height = 0;
    PageMemory<std::uint32_t> color;  // 0x00RRGGBB: the X byte is never shown
    PageMemory<std::uint16_t> depth;  // empty without a depth buffer

    RenderTarget(int pixelsAcross, int pixelsDown, bool withDepth)
        : width(pixelsAcross),
          height(pixelsDown),
          color(std::size_t(pixelsAcross) * std::size_t(pixelsDown)),
          depth(withDepth ? std::size_t(pixelsAcross) * std::size_t(pixelsDown) : 0) {}
};

// D3DFMT_D16: the stored value is the depth scaled to 16 bits, rounded to nearest.
inline std::uint16_t quantizeDepth16(float z) {
    const float clamped = z > 0.0f ? (z < 1.0f ? z : 1.0f) : 0.0f;  // NaN goes to 0 too
    return std::uint16_t(clamped * 65535.0f + 0.5f);  // truncation is floor for non-negatives
}

// Gouraud shading between two vertex colours, channel by channel.
inline std::uint32_t mixColor(std::uint32_t from, std::uint32_t to, float t) {
    if (from == to) return from;
    std::uint32_t mixed = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float a = float((from >> shift) & 0xFF), b = float((to >> shift) & 0xFF);
        mixed |= std::uint32_t(std::lround(a + (b - a) * t)) << shift;
    }
    return mixed;
}

}  // namespace d3d9
