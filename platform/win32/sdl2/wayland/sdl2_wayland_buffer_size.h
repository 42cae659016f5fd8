// How many pixels a Wayland window's picture is drawn in.
#pragma once

#include "win32_window_backend.h"

namespace win32 {

// NOTE: a Wayland client is never told where its window is, so it cannot
// keep only the part on the screen, as the X11 presenters do. What it can
// bound is the detail: a window larger than the outputs together shows no
// more pixels than they have. Such a window's picture is drawn at the size
// that fits them, its shape kept, for the compositor to stretch over it;
// any other is drawn pixel for pixel. Outputs of no known size bound nothing.
ClientSize bufferSizeFor(ClientSize window, ClientSize outputs);

}  // namespace win32
