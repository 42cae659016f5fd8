#include "wayland/egl.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

namespace win32::wayland {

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

std::optional<Failure> whyEglCannotStart(wl_display* display) {
    void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) return failureOf<Why::NoLibEgl>();
    const auto getDisplay = reinterpret_cast<GetDisplay>(dlsym(library, "eglGetDisplay"));
    const auto initialize = reinterpret_cast<Initialize>(dlsym(library, "eglInitialize"));
    const auto terminate = reinterpret_cast<Terminate>(dlsym(library, "eglTerminate"));
    const auto getError = reinterpret_cast<GetError>(dlsym(library, "eglGetError"));
    // NOTE: left loaded: drivers it loaded may have registered what
    // unloading would leave dangling, and SDL loads it again anyway.
    if (!getDisplay || !initialize || !terminate || !getError) return failureOf<Why::LibEglIncomplete>();
    Display egl = getDisplay(display);
    Int major = 0, minor = 0;
    if (egl && initialize(egl, &major, &minor)) {
        terminate(egl);  // SDL initialises it again for itself
        return std::nullopt;
    }
    char code[16];
    std::snprintf(code, sizeof(code), "0x%04x", unsigned(getError()));
    return failureOf<Why::EglCannotStart>(static_cast<const char*>(code));
}

}  // namespace win32::wayland
