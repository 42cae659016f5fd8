#include "wayland/sdls_connection.h"

#include <dlfcn.h>
#include <wayland-client.h>

#include <mutex>

namespace win32::wayland {

namespace {

// Held while the connection is read or forgotten, so that no thread reads
// one that SDL has disconnected.
std::mutex held;
bool looking = false;
wl_display* sdls = nullptr;
int errorWhenDisconnected = 0;  // on SDL's, once SDL has let it go

template <typename Function>
Function libwaylands(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void seen(wl_display* display) {
    const std::lock_guard lock(held);
    if (!looking) return;
    sdls = display;
    looking = false;  // the program's own later ones are not SDL's
}

void gone(wl_display* display) {
    const std::lock_guard lock(held);
    if (display != sdls) return;
    errorWhenDisconnected = wl_display_get_error(display);
    sdls = nullptr;
}

}  // namespace

void lookForSdlsConnection() {
    const std::lock_guard lock(held);
    looking = true;
}

void forgetSdlsConnection() {
    const std::lock_guard lock(held);
    looking = false;
    sdls = nullptr;
    errorWhenDisconnected = 0;
}

int sdlsConnectionError() {
    const std::lock_guard lock(held);
    return sdls ? wl_display_get_error(sdls) : errorWhenDisconnected;
}

}  // namespace win32::wayland

// libwayland's own two, which SDL calls through these: the program's
// definitions come first in the lookup.
extern "C" wl_display* wl_display_connect(const char* name) {
    using Connect = wl_display* (*)(const char*);
    static const auto connect = win32::wayland::libwaylands<Connect>("wl_display_connect");
    wl_display* display = connect ? connect(name) : nullptr;
    if (display) win32::wayland::seen(display);
    return display;
}

extern "C" void wl_display_disconnect(wl_display* display) {
    using Disconnect = void (*)(wl_display*);
    static const auto disconnect = win32::wayland::libwaylands<Disconnect>("wl_display_disconnect");
    win32::wayland::gone(display);
    if (disconnect) disconnect(display);
}
