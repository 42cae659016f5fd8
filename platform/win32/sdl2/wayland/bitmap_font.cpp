/*
 * Turns the PSF fonts built into the program into lookups of single pixels, for drawing a title.
 * BitmapFont::read checks the file's sizes, then indexes its table of characters; covers finds a
 * glyph through that index and tests one bit of it. The glyphs stay in the caller's memory, which
 * must outlive the font. One UTF-8 decoder serves both the title text and the PSF 2 tables.
 */
#include "wayland/bitmap_font.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace win32 {
extern const unsigned char titleFont16[], titleFont24[], titleFont32[];
extern const std::size_t titleFont16Size, titleFont24Size, titleFont32Size;
}  // namespace win32

namespace win32::wayland {

namespace {

std::uint32_t read16(const unsigned char* at) { return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8; }
std::uint32_t read32(const unsigned char* at) { return read16(at) | read16(at + 2) << 16; }

// One character from the front of `text`, which it leaves past it.
char32_t nextCharacter(std::string_view& text) {
    // `text` must not be empty. At least one byte is taken whatever it holds, so loops that call
    // this until the text is empty do end.
    const auto lead = static_cast<unsigned char>(text.front());
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || std::size_t(length) > text.size()) {
        text.remove_prefix(1);
        return U'\uFFFD';
    }
    // The mask keeps the lead byte's own bits: 0xC3 0xA9 gives 0xC3 & 0x1F = 3, then 3 << 6 | 0x29
    // = 0xE9.
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[std::size_t(i)]);
        if ((next & 0xC0) != 0x80) {
            // The offending byte stays in the text, as it may begin a character: 0xC3 0x41 gives
            // U+FFFD, then 'A'.
            text.remove_prefix(std::size_t(i));
            return U'\uFFFD';
        }
        character = character << 6 | (next & 0x3F);
    }
    text.remove_prefix(std::size_t(length));
    // Indexed by length: the least value that needs so many bytes. 0xC0 0x80 decodes to 0, below
    // 0x80, and so becomes U+FFFD.
    static constexpr std::array<char32_t, 5> shortest = {0, 0, 0x80, 0x800, 0x10000};
    const bool overlong = character < shortest[std::size_t(length)];
    const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
    return overlong || surrogate || character > 0x10FFFF ? U'\uFFFD' : character;
}

}  // namespace

std::u32string charactersOf(std::string_view utf8) {
    std::u32string characters;
    while (!utf8.empty()) characters += nextCharacter(utf8);
    return characters;
}

std::optional<BitmapFont> BitmapFont::read(std::span<const unsigned char> file) {
    BitmapFont font;
    std::size_t glyphs = 0, headerSize = 0;
    bool utf8Table = false;
    if (file.size() >= 4 && file[0] == 0x36 && file[1] == 0x04) {  // PSF 1: 8 wide, 256 or 512 glyphs
        if (!(file[2] & 0x02)) return std::nullopt;  // no table of characters
        glyphs = file[2] & 0x01 ? 512 : 256;
        headerSize = 4;
        font.m_width = 8;
        font.m_height = file[3];
        font.m_bytesPerGlyph = file[3];
    } else if (file.size() >= 32 && read32(file.data()) == 0x864AB572) {
        if (!(read32(file.data() + 12) & 0x01)) return std::nullopt;
        headerSize = read32(file.data() + 8);
        glyphs = read32(file.data() + 16);
        // A value too large for int turns negative here and fails the size check below.
        font.m_bytesPerGlyph = int(read32(file.data() + 20));
        font.m_height = int(read32(file.data() + 24));
        font.m_width = int(read32(file.data() + 28));
        utf8Table = true;
    } else {
        return std::nullopt;
    }
    font.m_bytesPerRow = (font.m_width + 7) / 8;
    // The order matters: positive sizes make the bytes per glyph at least 1 before they divide,
    // and the header is known to fit before it is subtracted. Dividing, not multiplying, keeps a
    // huge glyph count from overflowing.
    if (font.m_width <= 0 || font.m_height <= 0 || font.m_width > 64 || font.m_height > 64 ||
        font.m_bytesPerGlyph < font.m_bytesPerRow * font.m_height || headerSize > file.size() ||
        glyphs > (file.size() - headerSize) / std::size_t(font.m_bytesPerGlyph))
        return std::nullopt;
    font.m_glyphs = file.subspan(headerSize, glyphs * std::size_t(font.m_bytesPerGlyph));
    // Each glyph's characters, then a terminator; sequences of combining
    // characters after a starter are drawn no other way here, and skipped.
    std::span<const unsigned char> table = file.subspan(headerSize + font.m_glyphs.size());
    for (std::size_t glyph = 0; glyph < glyphs; ++glyph) {
        bool inSequence = false;
        for (;;) {
            if (utf8Table) {
                // A table that ends before a glyph's terminator fails the whole font.
                if (table.empty()) return std::nullopt;
                const unsigned char lead = table.front();
                if (lead == 0xFF || lead == 0xFE) {
                    table = table.subspan(1);
                    if (lead == 0xFF) break;
                    inSequence = true;
                    continue;
                }
                // Takes in the continuation bytes, so the table moves past a malformed character
                // whole, whatever nextCharacter took of it.
                std::size_t length = 1;
                while (length < table.size() && (table[length] & 0xC0) == 0x80) ++length;
                std::string_view text(reinterpret_cast<const char*>(table.data()), length);
                const char32_t character = nextCharacter(text);
                table = table.subspan(length);
                if (!inSequence) font.m_index.emplace_back(character, int(glyph));
            } else {
                if (table.size() < 2) return std::nullopt;
                const std::uint32_t entry = read16(table.data());
                table = table.subspan(2);
                if (entry == 0xFFFF) break;
                if (entry == 0xFFFE) inSequence = true;
                else if (!inSequence) font.m_index.emplace_back(char32_t(entry), int(glyph));
            }
        }
    }
    // glyphOf searches by halves and needs this order; of two glyphs for one character the lower
    // number comes first.
    std::sort(font.m_index.begin(), font.m_index.end());
    // covers falls back on '?' without a null check, so a font lacking it is turned down.
    if (!font.glyphOf(U'?')) return std::nullopt;
    return font;
}

const unsigned char* BitmapFont::glyphOf(char32_t character) const {
    const auto found = std::lower_bound(m_index.begin(), m_index.end(), std::make_pair(character, 0));
    if (found == m_index.end() || found->first != character) return nullptr;
    return m_glyphs.data() + std::size_t(found->second) * std::size_t(m_bytesPerGlyph);
}

bool BitmapFont::covers(char32_t character, int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return false;
    const unsigned char* glyph = glyphOf(character);
    if (!glyph) glyph = glyphOf(U'?');
    // The top bit is the leftmost pixel: in a font 12 wide, with 2 bytes a row, (10, 3) is byte 7,
    // mask 0x20.
    return glyph[y * m_bytesPerRow + x / 8] & (0x80 >> (x % 8));
}

const BitmapFont* titleFontFor(int pixels) {
    // Read at the first call and kept, so the pointer returned stays good afterwards.
    static const std::array<std::optional<BitmapFont>, 3> fonts = {
        BitmapFont::read({titleFont16, titleFont16Size}),
        BitmapFont::read({titleFont24, titleFont24Size}),
        BitmapFont::read({titleFont32, titleFont32Size}),
    };
    // The fonts must stand from smallest to largest: the first readable one is taken whatever its
    // height, and a later one replaces it only if it fits.
    const BitmapFont* chosen = nullptr;
    for (const std::optional<BitmapFont>& font : fonts)
        if (font && (!chosen || font->height() <= pixels)) chosen = &*font;
    return chosen;
}

}  // namespace win32::wayland
