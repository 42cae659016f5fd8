// Text as the Win32 layer hands it to the desktop and the terminal: wide
// characters (UTF-32 here) to UTF-8, whatever they hold.
#include <gtest/gtest.h>

#include "win32_utf8.h"

namespace {

TEST(Utf8, EveryWidthOfCharacterAndWhatIsNoCharacter) {
    const struct {
        std::wstring text;
        const char* utf8;
    } cases[] = {
        {L"Vorlan", "Vorlan"},
        {L"\u010Cuvanje", "\xC4\x8C" "uvanje"},                   // two bytes
        {L"\u0800\u20AC\uFFFD", "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBD"},  // three: the first, the euro, the replacement
        {L"\U0001F600", "\xF0\x9F\x98\x80"},                       // four
        {L"a\xD800z", "a\xEF\xBF\xBDz"},                          // a lone surrogate, as broken UTF-16 leaves one
        {L"\xDFFF", "\xEF\xBF\xBD"},
        {std::wstring(1, wchar_t(0x110000)), "\xEF\xBF\xBD"},     // past the last character
        {L"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(win32::toUtf8(c.text.c_str()), c.utf8);
    EXPECT_EQ(win32::toUtf8(nullptr), "");
}

}  // namespace
