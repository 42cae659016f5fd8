// The D-Bus session bus, which SDL asks as it starts for services the
// program has no use for: input methods (it reads no text), and holding off
// the screen saver (which it leaves alone, as any window on Windows does).
#pragma once

#include <optional>
#include <string>

namespace win32 {

// NOTE: libdbus waits without bound on a bus that takes the connection and
// then stops answering, at any step up to Hello; it runs the command that a
// unixexec: address names, and forks dbus-launch where none is named, and
// both outlive the program. So while it lives SDL is shown an address that
// the kernel refuses at once: SDL finds no bus and never asks again. The
// user's own address comes back as it ends, for what the program starts
// later (zenity, which shows SDL's message box on Wayland).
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
