// Compose sequences turned off for a while.
#pragma once

#include <optional>
#include <string>

namespace win32 {

// While it lives, libX11 and xkbcommon find a compose table with no
// sequences (XCOMPOSEFILE) instead of the user's or the locale's; after, the
// user's setting is back as it was.
class EmptyComposeTable {
public:
    EmptyComposeTable();
    ~EmptyComposeTable();
    EmptyComposeTable(const EmptyComposeTable&) = delete;
    EmptyComposeTable& operator=(const EmptyComposeTable&) = delete;

private:
    int m_file = -1;
    std::optional<std::string> m_was;  // XCOMPOSEFILE before
};

}  // namespace win32
