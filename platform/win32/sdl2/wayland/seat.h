// What the Wayland compositor the environment names offers for input.
#pragma once

#include <chrono>

namespace win32::wayland {

enum class Compositor { WithSeat, WithoutSeat, Silent, ClosedConnection };

// Whether the compositor at WAYLAND_DISPLAY advertises a seat (keyboards and
// pointers come through one). Silent where it cannot be reached, or does not
// answer within `patience` (stopped, hung), or a close signal came meanwhile;
// ClosedConnection where it let the connection go before it answered.
Compositor askCompositor(std::chrono::milliseconds patience);

}  // namespace win32::wayland
