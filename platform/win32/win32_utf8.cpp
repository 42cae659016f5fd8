/*
 * Encodes null-terminated wide text as UTF-8, one element at a time, its value choosing one to
 * four bytes; null text gives an empty string.
 */
#include "win32_utf8.h"

#include <cstdint>

namespace win32 {

std::string toUtf8(LPCWSTR text) {
    std::string utf8;
    for (; text && *text; ++text) {
        auto c = static_cast<std::uint32_t>(*text);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            utf8 += char(c);
        } else if (c < 0x800) {
            utf8 += char(0xC0 | (c >> 6));
            utf8 += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // The replacement U+FFFD takes this branch too: its top 4, middle 6 and low 6 bits
            // give EF BF BD.
            utf8 += char(0xE0 | (c >> 12));
            utf8 += char(0x80 | ((c >> 6) & 0x3F));
            utf8 += char(0x80 | (c & 0x3F));
        } else {
            utf8 += char(0xF0 | (c >> 18));
            utf8 += char(0x80 | ((c >> 12) & 0x3F));
            utf8 += char(0x80 | ((c >> 6) & 0x3F));
            utf8 += char(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

}  // namespace win32
