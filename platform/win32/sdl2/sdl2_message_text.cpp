/*
 * Wraps text for a message box in three layers: failureBoxText puts fixed sentences before the
 * detail, wrapText splits the detail at its own newlines, and wrapLine refills each piece word by
 * word. All pieces go into one output string. wrapLine counts from zero on each call, so its
 * output must begin on a fresh line.
 */
#include "sdl2_message_text.h"

namespace win32 {

namespace {

// Characters, not bytes: UTF-8's continuation bytes start with 10.
std::size_t characters(const std::string& utf8) {
    std::size_t count = 0;
    for (const char byte : utf8) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return count;
}

// One line given, wrapped.
void wrapLine(const std::string& line, std::size_t width, std::string& into) {
    std::size_t lineLength = 0;
    for (std::size_t start = 0; start < line.size();) {
        const std::size_t space = line.find(' ', start);
        const std::size_t end = space == std::string::npos ? line.size() : space;
        const std::string word = line.substr(start, end - start);
        const std::size_t length = characters(word);
        // The 1 is the joining space: at width 10 with 6 used, a 3-character word just fits, while
        // 4 makes 11 and breaks.
        if (lineLength > 0 && lineLength + 1 + length > width) {
            into += '\n';
            lineLength = 0;
        } else if (lineLength > 0) {
            into += ' ';
            ++lineLength;
        }
        into += word;
        lineLength += length;
        // Steps over the space; after the last word this is size + 1, which ends the loop.
        start = end + 1;
    }
}

}  // namespace

std::string wrapText(const std::string& utf8, std::size_t width) {
    std::string wrapped;
    for (std::size_t start = 0; start <= utf8.size();) {
        const std::size_t newline = utf8.find('\n', start);
        const std::size_t end = newline == std::string::npos ? utf8.size() : newline;
        wrapLine(utf8.substr(start, end - start), width, wrapped);
        if (newline == std::string::npos) break;
        wrapped += '\n';
        start = newline + 1;
    }
    return wrapped;
}

std::string failureBoxText(const std::string& utf8Detail) {
    // About as wide as a dialog is read comfortably, at SDL's font.
    constexpr std::size_t width = 60;
    return "The program could not start on this display, and has stopped.\n\nWhat went wrong, for whoever helps you:\n" +
           wrapText(utf8Detail, width);
}

}  // namespace win32
