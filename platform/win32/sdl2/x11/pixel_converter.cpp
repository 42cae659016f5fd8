#include "x11/pixel_converter.h"

#include <bit>
#include <cstring>

namespace win32::x11 {

namespace {

// What each 8-bit value of a channel becomes under `mask`, rounded to the
// nearest the mask's width holds: 8 bits to 5 or to 10 alike.
std::array<std::uint32_t, 256> channelTable(std::uint32_t mask) {
    std::array<std::uint32_t, 256> table{};
    if (mask == 0) return table;
    const int shift = std::countr_zero(mask);
    const std::uint64_t largest = mask >> shift;
    for (std::uint32_t value = 0; value < 256; ++value)
        table[value] = std::uint32_t((value * largest + 127) / 255) << shift;
    return table;
}

bool hostIsLeastSignificantByteFirst() { return std::endian::native == std::endian::little; }

}  // namespace

bool PixelConverter::converts(const PixelFormat& format) {
    const bool wholeBytes = format.bitsPerPixel == 8 || format.bitsPerPixel == 16 || format.bitsPerPixel == 24 ||
                            format.bitsPerPixel == 32;
    return format.channels && wholeBytes && format.depth <= format.bitsPerPixel && format.scanlinePad % 8 == 0 &&
           format.scanlinePad > 0 && format.redMask && format.greenMask && format.blueMask;
}

PixelConverter::PixelConverter(const PixelFormat& format)
    : m_red(channelTable(format.redMask)),
      m_green(channelTable(format.greenMask)),
      m_blue(channelTable(format.blueMask)),
      m_bytesPerPixel(format.bitsPerPixel / 8),
      m_scanlinePad(format.scanlinePad),
      m_leastSignificantByteFirst(format.leastSignificantByteFirst),
      m_copies(format.takesDeviceWords()) {
    // A 32-bit visual's alpha is opaque only where its bits are set; a
    // window over others would otherwise show through a compositor.
    const std::uint32_t depthBits = format.depth >= 32 ? ~0u : (1u << format.depth) - 1;
    m_opaque = depthBits & ~(format.redMask | format.greenMask | format.blueMask);
}

std::size_t PixelConverter::rowBytes(int width) const {
    const std::size_t bits = std::size_t(width) * std::size_t(m_bytesPerPixel) * 8;
    const auto pad = std::size_t(m_scanlinePad);
    return (bits + pad - 1) / pad * pad / 8;
}

std::uint32_t PixelConverter::pixelOf(std::uint32_t xrgb) const {
    return m_red[(xrgb >> 16) & 0xFF] | m_green[(xrgb >> 8) & 0xFF] | m_blue[xrgb & 0xFF] | m_opaque;
}

template <typename Word>
void PixelConverter::writeWords(const std::uint32_t* from, int width, std::uint8_t* to) const {
    for (int x = 0; x < width; ++x, to += sizeof(Word)) {
        const auto pixel = Word(pixelOf(from[x]));
        std::memcpy(to, &pixel, sizeof(Word));
    }
}

void PixelConverter::convertRow(const std::uint32_t* from, int width, std::uint8_t* to) const {
    if (m_copies) {
        std::memcpy(to, from, std::size_t(width) * 4);
        return;
    }
    // Whole words where the server's byte order is this machine's: several
    // times faster than a byte at a time, for the common 16 and 32 bits.
    if (m_leastSignificantByteFirst == hostIsLeastSignificantByteFirst()) {
        if (m_bytesPerPixel == 4) return writeWords<std::uint32_t>(from, width, to);
        if (m_bytesPerPixel == 2) return writeWords<std::uint16_t>(from, width, to);
    }
    const int bytes = m_bytesPerPixel;
    for (int x = 0; x < width; ++x, to += bytes) {
        const std::uint32_t pixel = pixelOf(from[x]);
        for (int byte = 0; byte < bytes; ++byte) {
            const int shift = 8 * (m_leastSignificantByteFirst ? byte : bytes - 1 - byte);
            to[byte] = std::uint8_t(pixel >> shift);
        }
    }
}

}  // namespace win32::x11
