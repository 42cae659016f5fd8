// The device's pixels (0x00RRGGBB words) in any true or direct colour
// visual's: 8, 16, 24 or 32 bits a pixel, channels of any width, either byte
// order. Nothing to do but copy where the visual is the device's own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "x11/client_area.h"

namespace win32::x11 {

class PixelConverter {
public:
    explicit PixelConverter(const PixelFormat& format);
    // Whether the format is one this can write.
    static bool converts(const PixelFormat& format);

    int bytesPerPixel() const { return m_bytesPerPixel; }
    // The visual is the device's own: a row converted is a row copied.
    bool copies() const { return m_copies; }
    // A row of `width` pixels, padded as the server pads its scanlines.
    std::size_t rowBytes(int width) const;
    void convertRow(const std::uint32_t* from, int width, std::uint8_t* to) const;
    // One pixel of 0x00RRGGBB, as the server takes it in a value (a window's
    // background, say).
    std::uint32_t pixelOf(std::uint32_t xrgb) const;

private:
    template <typename Word>
    void writeWords(const std::uint32_t* from, int width, std::uint8_t* to) const;

    std::array<std::uint32_t, 256> m_red{}, m_green{}, m_blue{};
    std::uint32_t m_opaque = 0;  // bits of the depth no channel holds: alpha, where the visual has one
    int m_bytesPerPixel = 0;
    int m_scanlinePad = 0;
    bool m_leastSignificantByteFirst = true;
    bool m_copies = false;
};

}  // namespace win32::x11
