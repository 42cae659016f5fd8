// Text as the Win32 layer hands it to the desktop and the terminal: wide
// characters (UTF-32 here) to UTF-8, whatever they hold.
#include <gtest/gtest.h>

#include "sdl2_message_text.h"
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

// The box's text is wrapped between words, counting characters, not bytes;
// a word longer than a line keeps a line of its own, and breaks given stay.
TEST(BoxText, WrapsBetweenWordsByCharacters) {
    const struct {
        const char* text;
        std::size_t width;
        const char* wrapped;
    } cases[] = {
        {"cannot present to the window", 12, "cannot\npresent to\nthe window"},
        {"\xC4\x8C\xC4\x8C\xC4\x8C \xC4\x8C\xC4\x8C", 6, "\xC4\x8C\xC4\x8C\xC4\x8C \xC4\x8C\xC4\x8C"},
        {"a D3DERR_NOTAVAILABLE b", 5, "a\nD3DERR_NOTAVAILABLE\nb"},
        {"one\ntwo three", 5, "one\ntwo\nthree"},
        {"", 5, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(win32::wrapText(c.text, c.width), c.wrapped) << c.text;
    const std::string detail =
        "cannot create the Direct3D 9 device: D3DERR_NOTAVAILABLE (0x8876086A): cannot present to the window: "
        "no window surface (Unknown window pixel format) and no renderer (Couldn't find matching GLX visual)";
    const std::string box = win32::failureBoxText(detail);
    EXPECT_EQ(box.rfind("The program could not start", 0), 0u) << "a person's words first";
    std::size_t longest = 0;
    for (std::size_t start = 0, end; start <= box.size(); start = end + 1) {
        end = std::min(box.find('\n', start), box.size());
        longest = std::max(longest, end - start);
    }
    EXPECT_LE(longest, 70u) << box;
}

}  // namespace
