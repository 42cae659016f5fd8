// The window's pixels as a page's canvas takes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace win32 {

// 0x00RRGGBB words to the canvas's bytes R, G, B, A (little-endian words
// 0xAABBGGRR), in place.
// NOTE: the page converts every pixel of every changed frame, the first
// picture's in the browser's first, unoptimised compilation. Two pixels a
// 64-bit word is the cheapest form in both engines, before and after they
// optimise it: a pixel a word costs up to twice as much, and a rotation,
// as cheap once optimised, four times as much before in Chromium.
inline void toCanvasBytes(std::uint32_t* pixels, std::size_t count) {
    const auto convert = [](std::uint64_t two) {
        constexpr std::uint64_t blue = 0x000000FF'000000FFu, green = 0x0000FF00'0000FF00u, alpha = 0xFF000000'FF000000u;
        return (two & blue) << 16 | (two >> 16 & blue) | (two & green) | alpha;
    };
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        std::uint64_t two;
        std::memcpy(&two, pixels + i, sizeof two);
        two = convert(two);
        std::memcpy(pixels + i, &two, sizeof two);
    }
    if (i < count) pixels[i] = static_cast<std::uint32_t>(convert(pixels[i]));
}

}  // namespace win32
