// What an SDL window is to its display server, asked of SDL in one place:
// SDL may give a window another X window as it gives it a renderer, so it
// is asked again where it is needed, not kept.
#pragma once

struct SDL_Window;
struct _XDisplay;
struct wl_display;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;

namespace win32 {

struct NativeWindow {
    enum class Server { Other, X11, Wayland };
    Server server = Server::Other;
    _XDisplay* x11Display = nullptr;  // Xlib's Display
    unsigned long x11Window = 0;
    wl_display* waylandDisplay = nullptr;
    wl_surface* waylandSurface = nullptr;
    // The shell's roles of the surface, while the window is shown (SDL
    // gives a hidden one none).
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* xdgToplevel = nullptr;
};

NativeWindow nativeWindowOf(SDL_Window* window);

}  // namespace win32
