// libdecor's plugins, which draw a window's frame where the compositor
// draws none, loaded before SDL starts libdecor.
#pragma once

namespace win32::wayland {

// NOTE: libdecor says in words of its own each plugin it cannot load (a
// library of the plugin's that cannot be mapped, a plugin of another
// release) and goes on without a frame. The program loads them first, from
// the same paths, so that libdecor finds them loaded; false where one
// cannot be, or there is none, and then the window goes without libdecor,
// nothing said.
bool libdecorPluginsLoad();

}  // namespace win32::wayland
