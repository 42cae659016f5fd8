// SDL's message box, shown on the display server the program runs on and
// nowhere else.
#pragma once

#include <string>

struct SDL_Window;

namespace win32 {

// Waits until the box is answered, or fails to show. `owner` is the
// program's window, where it has one.
void showSdlMessageBox(const std::string& utf8Caption, const std::string& utf8Text, bool error, SDL_Window* owner);

}  // namespace win32
