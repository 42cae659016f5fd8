// libdecor's plugins, which draw a window's frame where the compositor
// draws none, loaded before SDL starts libdecor.
#pragma once

namespace win32::wayland {

// Loads them from the paths libdecor will use, so that it finds them
// loaded; false where one cannot be, or there is none.
// NOTE: libdecor says each plugin it cannot load in its own words, then
// draws no frame: where that would be, the window goes without it, silent.
bool libdecorPluginsLoad();

}  // namespace win32::wayland
