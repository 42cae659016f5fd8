#include "sdl2_session_bus.h"

#include <cstdlib>

namespace win32 {

namespace {

constexpr const char* variable = "DBUS_SESSION_BUS_ADDRESS";
// An address of the one kind every libdbus knows, that no bus can ever be
// at: connecting to a device is refused (ECONNREFUSED) without a wait.
constexpr const char* noBus = "unix:path=/dev/null";

}  // namespace

SessionBusHiddenFromSdl::SessionBusHiddenFromSdl() {
    if (const char* address = std::getenv(variable)) m_usersAddress = address;
    setenv(variable, noBus, 1);
}

SessionBusHiddenFromSdl::~SessionBusHiddenFromSdl() {
    if (m_usersAddress)
        setenv(variable, m_usersAddress->c_str(), 1);
    else
        unsetenv(variable);
}

}  // namespace win32
