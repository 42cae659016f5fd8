/*
 * Turns SDL's per-driver window info into one struct where only the running server's handles are
 * filled in.
 */
#include "sdl2_native_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace win32 {

NativeWindow nativeWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads this version before it fills info, which starts uninitialised, so it must be set
    // first.
    SDL_VERSION(&info.version);
    // A null window or a failed query gives Server::Other.
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return {};
    switch (info.subsystem) {
        case SDL_SYSWM_X11:
            return {.server = NativeWindow::Server::X11, .x11Display = info.info.x11.display,
                    .x11Window = info.info.x11.window};
        case SDL_SYSWM_WAYLAND:
            return {.server = NativeWindow::Server::Wayland, .waylandDisplay = info.info.wl.display,
                    .waylandSurface = info.info.wl.surface, .xdgSurface = info.info.wl.xdg_surface,
                    .xdgToplevel = info.info.wl.xdg_toplevel};
        default: return {};
    }
}

}  // namespace win32
