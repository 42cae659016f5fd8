// Text as it leaves the program for the desktop and the terminal.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

// wchar_t is UTF-32 here (UTF-16 on Windows); what is not a character
// (a lone surrogate, a value past U+10FFFF) becomes U+FFFD.
std::string toUtf8(LPCWSTR text);

}  // namespace win32
