// The D-Bus session bus, which SDL asks as it starts for services the
// program has no use for: input methods (it reads no text), and holding off
// the screen saver (which it leaves alone, as any window on Windows does).
#pragma once

#include <optional>
#include <string>

namespace win32 {

// NOTE: SDL is shown a session bus address the kernel refuses at once, so
// it never asks again: libdbus waits without bound on a bus that stops
// answering, and forks what outlives the program. The user's own address
// comes back as this ends, for zenity (SDL's message box on Wayland).
class SessionBusHiddenFromSdl {
public:
    SessionBusHiddenFromSdl();
    ~SessionBusHiddenFromSdl();
    SessionBusHiddenFromSdl(const SessionBusHiddenFromSdl&) = delete;
    SessionBusHiddenFromSdl& operator=(const SessionBusHiddenFromSdl&) = delete;

private:
    std::optional<std::string> m_usersAddress;
};

}  // namespace win32
