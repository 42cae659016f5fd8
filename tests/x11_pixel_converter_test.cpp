// The device's pixels written as X visuals of every kind take them.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "x11/pixel_converter.h"

namespace {

namespace x11 = win32::x11;

// The tests describe a visual by its depth, pixel size and colour masks, then check which formats
// the converter accepts, the bytes it writes for a pixel, the length of its rows, and when the
// device's words can go to the server unconverted. The masks are given in the order red, green,
// blue, and scanlines are padded to 32 bits. A format without colour channels is made from this
// one by clearing its flag.
x11::PixelFormat trueColour(int depth, int bitsPerPixel, std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                          bool leastSignificantByteFirst = true) {
    return {depth, bitsPerPixel, 32, red, green, blue, true, leastSignificantByteFirst};
}

// A channel is scaled to its mask's full range and rounded. Grey 0x80 in 5-6-5 gives 128 * 31 /
// 255 = 15.6, so 16, and 128 * 63 / 255 = 31.6, so 32; the word is 0x8410, written 10 84 with the
// low byte first. At depth 32 the bits outside the masks are set, which makes black opaque, while
// at depth 24 the spare byte stays 0.
TEST(X11PixelConverter, WritesEachVisualsPixelsInItsByteOrder) {
    const struct {
        const char* visual;
        x11::PixelFormat format;
        std::uint32_t xrgb;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"24-bit in 32-bit words: as drawn", trueColour(24, 32, 0xFF0000, 0xFF00, 0xFF), 0x00FFEE01,
         {0x01, 0xEE, 0xFF, 0x00}},
        {"24-bit, most significant byte first", trueColour(24, 32, 0xFF0000, 0xFF00, 0xFF, false), 0x00FFEE01,
         {0x00, 0xFF, 0xEE, 0x01}},
        {"24-bit packed in 3 bytes", trueColour(24, 24, 0xFF0000, 0xFF00, 0xFF), 0x00FFEE01, {0x01, 0xEE, 0xFF}},
        {"16-bit 5-6-5: yellow", trueColour(16, 16, 0xF800, 0x07E0, 0x001F), 0x00FFFF00, {0xE0, 0xFF}},
        {"16-bit 5-6-5: mid grey rounds to the nearest", trueColour(16, 16, 0xF800, 0x07E0, 0x001F), 0x00808080,
         {0x10, 0x84}},
        {"15-bit 5-5-5: red", trueColour(15, 16, 0x7C00, 0x03E0, 0x001F), 0x00FF0000, {0x00, 0x7C}},
        {"30-bit 10-10-10: white fills every bit", trueColour(30, 32, 0x3FF00000, 0xFFC00, 0x3FF), 0x00FFFFFF,
         {0xFF, 0xFF, 0xFF, 0x3F}},
        {"30-bit 10-10-10: 0x80 is 514 of 1023", trueColour(30, 32, 0x3FF00000, 0xFFC00, 0x3FF), 0x00000080,
         {0x02, 0x02, 0x00, 0x00}},
        {"8-bit 2-3-3, blue highest: yellow", trueColour(8, 8, 0x07, 0x38, 0xC0), 0x00FFFF00, {0x3F}},
        {"32-bit with alpha: black is opaque", trueColour(32, 32, 0xFF0000, 0xFF00, 0xFF), 0x00000000,
         {0x00, 0x00, 0x00, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visual);
        // Asked before the converter is built, and fatal, so that none is made for a format it
        // refuses.
        ASSERT_TRUE(x11::PixelConverter::converts(c.format));
        const x11::PixelConverter converter(c.format);
        // One pixel's worth of bytes, so the expected list also fixes the pixel size: 3 bytes for
        // the packed 24-bit case.
        std::vector<std::uint8_t> written(c.bytes.size());
        converter.convertRow(&c.xrgb, 1, written.data());
        EXPECT_EQ(written, c.bytes);
    }
}

// Shared memory hands the server the device's words as this machine stores
// them: only a server of the same byte order reads them as drawn; the
// other is converted for.
TEST(X11PixelConverter, CopiesTheDevicesWordsOnlyToAServerOfThisMachinesByteOrder) {
    // The machine's byte order is passed in, so all four pairings are checked wherever the test
    // runs.
    const struct {
        std::endian host;
        bool serverLeastSignificantByteFirst, copies;
    } cases[] = {
        {std::endian::little, true, true},
        {std::endian::little, false, false},
        {std::endian::big, false, true},
        {std::endian::big, true, false},
    };
    for (const auto& c : cases) {
        const x11::PixelFormat format = trueColour(24, 32, 0xFF0000, 0xFF00, 0xFF, c.serverLeastSignificantByteFirst);
        EXPECT_EQ(format.takesDeviceWords(c.host), c.copies)
            << (c.host == std::endian::little ? "little" : "big") << "-endian machine, server "
            << (c.serverLeastSignificantByteFirst ? "LSB" : "MSB") << " first";
    }
    // On a little-endian machine the byte orders agree here, so it is the swapped red and blue
    // masks alone that rule out a plain copy.
    EXPECT_FALSE(trueColour(24, 32, 0xFF, 0xFF00, 0xFF0000).takesDeviceWords(std::endian::native)) << "blue highest";
}

TEST(X11PixelConverter, PadsRowsAsTheServerPadsScanlines) {
    const x11::PixelConverter sixteen(trueColour(16, 16, 0xF800, 0x07E0, 0x001F));
    EXPECT_EQ(sixteen.rowBytes(3), 8u);  // 6 bytes, padded to 32 bits
    const x11::PixelConverter packed(trueColour(24, 24, 0xFF0000, 0xFF00, 0xFF));
    // 5 pixels of 3 bytes make 15, padded to the next multiple of 4.
    EXPECT_EQ(packed.rowBytes(5), 16u);
}

TEST(X11PixelConverter, RefusesWhatHasNoColourChannelsOfWholeBytes) {
    x11::PixelFormat grey = trueColour(8, 8, 0, 0, 0);
    grey.channels = false;
    // Each row fails on a different point: no colour channels, a pixel smaller than a byte, and a
    // pixel size of 0.
    const struct {
        const char* visual;
        x11::PixelFormat format;
    } cases[] = {
        {"grey, or a palette", grey},
        {"4 bits a pixel", trueColour(4, 4, 0x4, 0x2, 0x1)},
        {"no pixmap format for the depth", trueColour(24, 0, 0xFF0000, 0xFF00, 0xFF)},
    };
    for (const auto& c : cases) EXPECT_FALSE(x11::PixelConverter::converts(c.format)) << c.visual;
}

}  // namespace
