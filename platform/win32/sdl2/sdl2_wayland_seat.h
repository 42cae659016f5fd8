// What the Wayland compositor the environment names offers for input.
#pragma once

#include <optional>

namespace win32 {

// Whether the compositor at WAYLAND_DISPLAY advertises a seat (keyboards and
// pointers come through one); none where it cannot be reached.
std::optional<bool> waylandCompositorHasSeat();

}  // namespace win32
