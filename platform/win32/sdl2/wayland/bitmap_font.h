// Console fonts (PSF 1 and 2, as console-setup ships them) read where they
// lie in memory, for the few letters of a window's title.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win32::wayland {

class BitmapFont {
public:
    // None where `file` is not a whole console font with its table of
    // characters.
    static std::optional<BitmapFont> read(std::span<const unsigned char> file);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Whether the glyph of `character` covers (x, y), the top left (0, 0);
    // a character the font lacks is drawn as its '?'.
    bool covers(char32_t character, int x, int y) const;

private:
    const unsigned char* glyphOf(char32_t character) const;

    std::span<const unsigned char> m_glyphs;
    int m_width = 0, m_height = 0, m_bytesPerRow = 0, m_bytesPerGlyph = 0;
    std::vector<std::pair<char32_t, int>> m_index;  // sorted by character
};

// The characters of UTF-8 text; what is not UTF-8 becomes U+FFFD.
std::u32string charactersOf(std::string_view utf8);

// The built-in title font of the largest height not above `pixels`, or
// the smallest one where none is that small; none where none could be read.
const BitmapFont* titleFontFor(int pixels);

}  // namespace win32::wayland
