// libdecor, which draws a window's frame where the compositor draws none:
// whether it can here, decided once, before SDL starts it.
#pragma once

namespace win32::wayland {

// Whether libdecor can draw the window's frame without crashing, aborting
// or saying anything in its own words; where it cannot, the window goes
// without it (the compositor may still draw one). Its plugins are loaded
// here, from the paths libdecor will use, so that it finds them loaded.
bool libdecorCanDrawFrames();

}  // namespace win32::wayland
