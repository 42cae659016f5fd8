// What libwayland says of the connection, kept for the program's own line.
#pragma once

namespace win32::wayland {

// NOTE: libwayland writes what went wrong on a connection on stderr (the
// compositor's protocol error, a request it could not send), where the
// program says the loss in its own line: from here on its lines are kept,
// the latest of them, not written. Not where WAYLAND_DEBUG is set: a person
// is reading the protocol, and libwayland's lines belong with it.
void keepLibwaylandsLines();
// The latest line libwayland said, without its newline; empty where none.
const char* libwaylandsLastLine();

}  // namespace win32::wayland
