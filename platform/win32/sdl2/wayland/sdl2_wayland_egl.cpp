#include "sdl2_wayland_egl.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

namespace win32 {

namespace {

// The few EGL types this needs, as EGL's headers would give them; the
// library is loaded, not linked, as SDL loads it, so that the program does
// not need it where it never draws through EGL.
using Display = void*;
using Int = std::int32_t;
using Boolean = unsigned;
using GetDisplay = Display (*)(void*);
using Initialize = Boolean (*)(Display, Int*, Int*);
using Terminate = Boolean (*)(Display);
using GetError = Int (*)();

}  // namespace

bool eglStartsOnWayland(wl_display* display, std::string& why) {
    void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        why = "there is no libEGL.so.1";
        return false;
    }
    const auto getDisplay = reinterpret_cast<GetDisplay>(dlsym(library, "eglGetDisplay"));
    const auto initialize = reinterpret_cast<Initialize>(dlsym(library, "eglInitialize"));
    const auto terminate = reinterpret_cast<Terminate>(dlsym(library, "eglTerminate"));
    const auto getError = reinterpret_cast<GetError>(dlsym(library, "eglGetError"));
    bool starts = false;
    if (getDisplay && initialize && terminate && getError) {
        Display egl = getDisplay(display);
        Int major = 0, minor = 0;
        starts = egl && initialize(egl, &major, &minor);
        if (starts) {
            terminate(egl);  // SDL initialises it again for itself
        } else {
            char text[96];
            std::snprintf(text, sizeof(text), "EGL cannot start on the Wayland display (EGL error 0x%04x)",
                          unsigned(getError()));
            why = text;
        }
    } else {
        why = "libEGL.so.1 lacks EGL 1.0's functions";
    }
    // NOTE: left loaded: drivers it loaded may have registered what
    // unloading would leave dangling, and SDL loads it again anyway.
    return starts;
}

}  // namespace win32
