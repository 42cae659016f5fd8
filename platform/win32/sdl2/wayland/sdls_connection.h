// SDL's connection to the compositor, seen as libwayland makes it.
#pragma once

namespace win32::wayland {

// NOTE: SDL names its connection only once a window exists, and a start
// that fails before that crashes or spins in SDL on a connection libwayland
// has given up on while its socket is still open. From here on, the first
// connection made is taken as SDL's, until it is disconnected or forgotten.
void lookForSdlsConnection();
void forgetSdlsConnection();
// libwayland's error on it (an errno value), as it was when SDL let it go
// where SDL has: 0 while it works, or where none is seen.
int sdlsConnectionError();

}  // namespace win32::wayland
