// How many pixels a Wayland window's picture is drawn in.
#pragma once

#include "win32_window_backend.h"

namespace win32::wayland {

// NOTE: a window larger than the outputs together is drawn at the size that
// fits them, its shape kept, for the compositor to stretch: a Wayland client
// is never told where its window is, so it cannot keep only the part on
// screen as on X11. Outputs of no known size bound nothing.
ClientSize bufferSizeFor(ClientSize window, ClientSize outputs);

}  // namespace win32::wayland
