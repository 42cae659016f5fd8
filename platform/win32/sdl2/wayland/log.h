// What libwayland says of the connection, kept for the program's own line.
#pragma once

#include <string>

namespace win32::wayland {

// From here on libwayland's lines are kept, the latest of them, not written,
// unless WAYLAND_DEBUG is set (a person reading the protocol wants them).
// NOTE: the program says a lost connection in its own line, the
// compositor's protocol error with it, where libwayland wrote one of its own.
void keepLibwaylandsLines();
// The latest line libwayland said, without its newline; empty where none.
std::string libwaylandsLastLine();
// Why libwayland gave up on a connection with `error` (errno's value):
// its own line where it said one, which names what it could not read or
// send, since the error it keeps may be any call's.
std::string whyLibwaylandGaveUp(int error);

}  // namespace win32::wayland
