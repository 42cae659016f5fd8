// The frame the program draws where a Wayland compositor draws none: the
// title's letters from the built-in console fonts, what the pointer is over
// at each point of the frame, and the bar's pixels at each scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "wayland/bitmap_font.h"
#include "wayland/decoration_layout.h"
#include "wayland/decoration_painter.h"

namespace {

using namespace win32::wayland;

const std::string title = "Vorlan - \xC4\x8Cuvanje proporcija";  // the Č in UTF-8

TEST(WaylandTitleText, UTF8BecomesItsCharactersAndWhatIsNotUTF8TheReplacementCharacter) {
    const struct {
        const char* name;
        std::string utf8;
        std::u32string characters;
    } cases[] = {
        {"ASCII", "Vorlan", U"Vorlan"},
        {"two bytes", "\xC4\x8C", U"\u010C"},
        {"three bytes", "\xE2\x80\x93", U"\u2013"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a continuation byte alone", "a\x80" "b", U"a\uFFFD" "b"},
        {"cut short at the end", "a\xC4", U"a\uFFFD"},
        {"cut short by another lead", "\xE2\x80" "a", U"\uFFFD" "a"},
        {"overlong", "\xC0\xAF", U"\uFFFD"},
        {"a surrogate", "\xED\xA0\x80", U"\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD"},
        {"nothing", "", U""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(charactersOf(c.utf8), c.characters);
    }
}

// A glyph as rows of '#' and '.', to compare two.
std::string pictureOf(const BitmapFont& font, char32_t character) {
    std::string rows;
    for (int y = 0; y < font.height(); ++y)
        for (int x = 0; x < font.width(); ++x) rows += font.covers(character, x, y) ? '#' : '.';
    return rows;
}

// Each built-in size has a glyph of its own for every letter of the title,
// Č included, and draws a character it lacks as its '?'.
TEST(WaylandTitleFont, EachSizeHasEveryLetterOfTheTitleAndAStandInForOthers) {
    for (const int pixels : {16, 24, 32}) {
        SCOPED_TRACE(pixels);
        const BitmapFont* font = titleFontFor(pixels);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->height(), pixels);
        const std::string questionMark = pictureOf(*font, U'?');
        for (const char32_t character : charactersOf(title))
            if (character != U' ') {
                EXPECT_NE(pictureOf(*font, character), questionMark) << char(character);
            }
        EXPECT_EQ(pictureOf(*font, U'\u4E2D'), questionMark);
        EXPECT_NE(pictureOf(*font, U'\u010C'), pictureOf(*font, U'C'));
    }
}

TEST(WaylandTitleFont, TheLargestThatFitsIsChosenAndTheSmallestBelowAll) {
    const struct {
        int pixels, height;
    } cases[] = {{1, 16}, {16, 16}, {23, 16}, {24, 24}, {31, 24}, {32, 32}, {200, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixels);
        ASSERT_NE(titleFontFor(c.pixels), nullptr);
        EXPECT_EQ(titleFontFor(c.pixels)->height(), c.height);
    }
}

// A font in memory that is short, or not a console font, or lacks the
// table of characters or a '?', is not read past its end.
TEST(WaylandTitleFont, AFileThatIsNotAWholeFontIsRefused) {
    // PSF 1: magic, mode (with a table), height 1; then 256 glyphs and the table.
    std::vector<unsigned char> whole = {0x36, 0x04, 0x02, 0x01};
    for (int glyph = 0; glyph < 256; ++glyph) whole.push_back(std::uint8_t(glyph));
    for (int glyph = 0; glyph < 256; ++glyph) whole.insert(whole.end(), {std::uint8_t(glyph), 0x00, 0xFF, 0xFF});
    ASSERT_TRUE(BitmapFont::read(whole));
    const auto changed = [&](auto change) {
        std::vector<unsigned char> file = whole;
        change(file);
        return file;
    };
    const struct {
        const char* name;
        std::vector<unsigned char> file;
    } cases[] = {
        {"empty", {}},
        {"another magic", changed([](auto& f) { f[0] = 0x37; })},
        {"no table of characters", changed([](auto& f) { f[2] = 0x00; })},
        {"its table cut short", changed([](auto& f) { f.resize(f.size() - 3); })},
        {"its glyphs cut short", changed([](auto& f) { f.resize(100); })},
        {"no '?' in its table", changed([](auto& f) { f[4 + 256 + '?' * 4] = 'A'; })},
        {"a PSF 2 header cut short", {0x72, 0xB5, 0x4A, 0x86, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(BitmapFont::read(c.file));
    }
}

// An 800 x 600 window: the bar 24 high above it, buttons at its right end,
// the border 4 wide around both, its corners reaching 16 along each edge.
TEST(WaylandDecorationLayout, EachPointOfTheFrameIsThePartAPersonExpects) {
    const DecorationShape window{800, 600, false}, maximized{800, 600, true};
    const struct {
        const char* name;
        DecorationShape shape;
        double x, y;
        DecorationPart part;
    } cases[] = {
        {"the bar's middle", window, 400, -12, DecorationPart::Title},
        {"the bar's left end", window, 0, -24, DecorationPart::Title},
        {"the close button", window, 790, -12, DecorationPart::Close},
        {"the close button's left edge", window, 776, -1, DecorationPart::Close},
        {"the maximise button", window, 765, -12, DecorationPart::Maximize},
        {"the minimise button", window, 740, -12, DecorationPart::Minimize},
        {"left of the buttons", window, 727.5, -12, DecorationPart::Title},
        {"the client area", window, 400, 300, DecorationPart::None},
        {"the client area's corner", window, 0, 0, DecorationPart::None},
        {"the left border", window, -2, 300, DecorationPart::Left},
        {"the right border", window, 801, 300, DecorationPart::Right},
        {"the bottom border", window, 400, 602, DecorationPart::Bottom},
        {"the border above the bar", window, 400, -26, DecorationPart::Top},
        {"the border beside the bar", window, -2, -5, DecorationPart::Left},
        {"the top left corner", window, -4, -28, DecorationPart::TopLeft},
        {"the top right corner, along the top", window, 795, -27, DecorationPart::TopRight},
        {"the top left corner, down the side", window, -1, -13, DecorationPart::TopLeft},
        {"the bottom left corner, along the bottom", window, 11, 603, DecorationPart::BottomLeft},
        {"the bottom right corner, up the side", window, 802, 589, DecorationPart::BottomRight},
        {"past the border", window, -5, 300, DecorationPart::None},
        {"below the border", window, 400, 604, DecorationPart::None},
        {"maximised: the bar over the client area", maximized, 400, 12, DecorationPart::Title},
        {"maximised: its close button", maximized, 790, 12, DecorationPart::Close},
        {"maximised: below the bar", maximized, 400, 30, DecorationPart::None},
        {"maximised: no border", maximized, -2, 300, DecorationPart::None},
        {"maximised: nothing above", maximized, 400, -12, DecorationPart::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(partAt(c.shape, c.x, c.y), c.part);
    }
}

// The pieces' pixels: the bar with its letters left of the buttons, at each
// scale in the output's own pixels, and the pointed-at button's colour.
struct PaintedBar {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
    // The pixels of a colour in a rectangle of the output's pixels.
    int count(std::uint32_t colour, int left, int top, int right, int bottom) const {
        int found = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) found += at(x, y) == colour;
        return found;
    }
};

PaintedBar paint(const TitleBarLook& look) {
    const DecorationRect piece = piecesAround(look.shape).top;
    PaintedBar bar{int(piece.width * look.scale), int(piece.height * look.scale), {}};
    bar.pixels.assign(std::size_t(bar.width * bar.height), 0xDEADBE);
    paintTitleBar(bar.pixels.data(), bar.width, bar.height, bar.width, look);
    return bar;
}

TEST(WaylandDecorationPainter, TheTitlesLettersLieInTheBarLeftOfItsButtonsAtEachScale) {
    for (const double scale : {1.0, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        const std::u32string letters = charactersOf(title);
        const TitleBarLook look{{800, 600, false}, scale, letters, true, DecorationPart::None};
        const PaintedBar bar = paint(look);
        const auto px = [scale](double logical) { return int(logical * scale); };
        // Above the bar, the border: the bar's colour only.
        EXPECT_EQ(bar.count(activeBarColor, 0, 0, bar.width, px(borderWidth)), bar.width * px(borderWidth));
        // The letters, in the room left of the buttons: as tall as the
        // scale's font, some 27 of its glyphs wide, centred over the window.
        const int buttonsLeft = px(borderWidth + 800 - 3 * titleBarHeight);
        int left = bar.width, right = -1, top = bar.height, bottom = -1;
        for (int y = 0; y < bar.height; ++y)
            for (int x = 0; x < bar.width; ++x)
                if (bar.at(x, y) == activeTextColor && x < buttonsLeft) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        EXPECT_LE(bottom - top + 1, px(16));
        EXPECT_GE(bottom - top + 1, px(12));
        EXPECT_GE(right - left + 1, px(8) * 26);
        EXPECT_NEAR((left + right) / 2.0, px(borderWidth + 400), px(8));
        // Nothing left undrawn.
        EXPECT_EQ(bar.count(0xDEADBE, 0, 0, bar.width, bar.height), 0);
    }
}

TEST(WaylandDecorationPainter, ATitleTooLongForTheBarStopsShortOfItsButtons) {
    const std::u32string letters = charactersOf(title + title);
    const TitleBarLook look{{200, 150, false}, 1, letters, true, DecorationPart::None};
    const PaintedBar bar = paint(look);
    const int buttonsLeft = borderWidth + 200 - 3 * titleBarHeight;
    EXPECT_GT(bar.count(activeTextColor, 0, 0, buttonsLeft, bar.height), 0);
    // The minimise symbol is drawn in the text's colour too, inside its own square.
    const int symbolsLeft = buttonsLeft + (titleBarHeight - 10) / 2;
    EXPECT_EQ(bar.count(activeTextColor, buttonsLeft - 8, 0, symbolsLeft, bar.height), 0);
}

TEST(WaylandDecorationPainter, ThePointedAtButtonAndAWindowWithoutTheKeyboardShowAsSuch) {
    const DecorationShape shape{800, 600, false};
    const DecorationRect close = buttonOf(shape, DecorationPart::Close);
    const int closeX = close.x + borderWidth + 2, closeY = close.y + titleBarHeight + borderWidth + 2;
    const PaintedBar pointed = paint({shape, 1, charactersOf(title), true, DecorationPart::Close});
    EXPECT_EQ(pointed.at(closeX, closeY), pointedCloseColor);
    const PaintedBar inactive = paint({shape, 1, charactersOf(title), false, DecorationPart::None});
    EXPECT_EQ(inactive.at(closeX, closeY), inactiveBarColor);
    EXPECT_EQ(inactive.count(activeTextColor, 0, 0, inactive.width, inactive.height), 0);
    EXPECT_GT(inactive.count(inactiveTextColor, 0, 0, inactive.width, inactive.height), 0);
}

}  // namespace
