// A failure's text as SDL's box shows it: SDL draws one line per line it is
// given, as wide as the line, so the text comes wrapped.
#pragma once

#include <cstddef>
#include <string>

namespace win32 {

// Words moved to a new line before a line would pass `width` characters; a
// word longer than that keeps a line of its own. Line breaks given are kept.
std::string wrapText(const std::string& utf8, std::size_t width);

// A failure box's text: first what a person needs to know, then the
// program's own line, wrapped, as the detail for whoever helps them.
std::string failureBoxText(const std::string& utf8Detail);

}  // namespace win32
