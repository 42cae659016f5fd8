// Present's stretch of the back buffer over a client area of another size.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "d3d9_stretch.h"
#include "pictures.h"

namespace {

Image stretched(const Image& source, int width, int height) {
    Image target{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height))};
    d3d9::Stretcher stretcher;
    stretcher.stretch(source.pixels.data(), source.width, source.height,
                      {target.pixels.data(), width, height, width});
    return target;
}

Image filled(int width, int height, std::uint32_t color) {
    return Image{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), color)};
}

TEST(Stretch, SameSizeIsAnExactCopy) {
    std::mt19937 random(7);
    Image source = filled(37, 23, 0);
    for (auto& pixel : source.pixels) pixel = random() & 0x00FFFFFF;
    EXPECT_TRUE(stretched(source, 37, 23) == source);

    // Target rows with room between them (a surface's pitch): each row lands at its own pitch.
    constexpr int pitch = 41;
    std::vector<std::uint32_t> padded(std::size_t(pitch) * 23, 0xABCDEF);
    d3d9::Stretcher().stretch(source.pixels.data(), 37, 23, {padded.data(), 37, 23, pitch});
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < pitch; ++x)
            ASSERT_EQ(padded[std::size_t(y * pitch + x)], x < 37 ? source.at(x, y) : 0xABCDEFu) << x << ", " << y;
}

TEST(Stretch, OneColourStaysThatColourAtAnySize) {
    const Image source = filled(80, 60, pictures::yellow);
    // Below a quarter of the size every target pixel averages five or more
    // source pixels a side: weights that did not add up would show here.
    for (const auto& [w, h] : {std::pair{20, 15}, {33, 61}, {160, 120}, {317, 59}, {15, 11}, {7, 5}, {1, 1}}) {
        const Image target = stretched(source, w, h);
        EXPECT_EQ(std::count(target.pixels.begin(), target.pixels.end(), pictures::yellow),
                  std::ptrdiff_t(w) * h)
            << w << " x " << h;
    }
}

TEST(Stretch, DoublingRepeatsEveryPixel) {
    const Image source = pictures::fromText({"#.", ".#"}, pictures::black, pictures::white);
    EXPECT_EQ(pictures::toText(stretched(source, 4, 4), pictures::black), "\n##..\n##..\n..##\n..##");
}

TEST(Stretch, HalvingAveragesEachTwoByTwoBlock) {
    const Image source = pictures::fromText({"#.", ".."}, 0xFFFFFF, 0x000000);
    EXPECT_EQ(stretched(source, 1, 1).at(0, 0), 0x404040u);
}

// A one-pixel line on yellow must stay continuous and visible from a tenth
// of the size to four times it: every column (row) the line crosses keeps a
// pixel darker than the background, by at least its share of what a target
// pixel covers. (A small window shrinks the back buffer by more than four.)
TEST(Stretch, OnePixelLinesStayContinuousFromATenthToFourTimes) {
    const int width = 160, height = 120;
    for (const int row : {0, 37, 60, 119}) {
        Image source = filled(width, height, pictures::yellow);
        for (int x = 0; x < width; ++x) source.pixels[std::size_t(row * width + x)] = pictures::black;
        for (const double scale : {0.1, 0.125, 0.19, 0.25, 0.3, 0.45, 0.5, 0.77, 1.3, 2.0, 2.6, 4.0}) {
            const int w = int(width * scale), h = int(height * scale);
            const Image target = stretched(source, w, h);
            // The line's share of a target pixel's rows, less a rounding step.
            const int darkening = std::min(255 / 5, int(255 * scale) - 2);
            for (int x = 0; x < w; ++x) {
                int darkest = 255;
                for (int y = 0; y < h; ++y) darkest = std::min(darkest, int((target.at(x, y) >> 8) & 0xFF));
                ASSERT_LE(darkest, 255 - darkening)
                    << "column " << x << " loses the line of row " << row << " at scale " << scale
                    << "; picture: " << pictures::save(target, "stretch_broken_line");
            }
        }
    }
}

// A huge window shows only the part of it on screen: that part of the
// stretch is the same as in the whole picture, whichever way each axis goes.
TEST(Stretch, APartOfTheClientAreaIsThatPartOfTheWholePicture) {
    std::mt19937 random(7);
    Image source = filled(40, 30, 0);
    for (std::uint32_t& pixel : source.pixels) pixel = random() & 0xFFFFFF;
    const struct {
        int wholeWidth, wholeHeight, left, top, width, height;
    } cases[] = {
        {97, 71, 13, 9, 50, 40},  // enlarged
        {17, 11, 3, 2, 10, 7},    // shrunk
        {40, 90, 5, 31, 20, 40},  // the same width, taller
        {97, 71, 0, 0, 97, 71},   // the whole of it
        {40, 30, 0, 11, 40, 12},  // the same size: whole rows from the middle, one copy
        {40, 30, 7, 5, 20, 10},   // the same size: part of each row
    };
    for (const auto& c : cases) {
        const Image whole = stretched(source, c.wholeWidth, c.wholeHeight);
        Image part = filled(c.width, c.height, 0);
        win32::PixelSpan span{part.pixels.data(), c.width, c.height, c.width, c.left, c.top, {c.wholeWidth, c.wholeHeight}};
        d3d9::Stretcher().stretch(source.pixels.data(), source.width, source.height, span);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(part.at(x, y), whole.at(c.left + x, c.top + y))
                    << "at " << x << ", " << y << " of the part at " << c.left << ", " << c.top << " of "
                    << c.wholeWidth << " x " << c.wholeHeight;
    }
}

}  // namespace
