// How pixels reach an SDL window. SDL offers two ways, X11 two more, Wayland
// one, and which one a window can have depends on the display server and its
// visual, so each window gets the cheapest that works there, picked once in
// pickPresenter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "win32_failures.h"
#include "win32_window_backend.h"

struct SDL_Window;

namespace win32 {

class Sdl2Presenter {
public:
    virtual ~Sdl2Presenter() = default;
    // Pixels of the whole client area to draw into, or why they cannot be had.
    virtual Failable<PixelSpan> lock() = 0;
    // Shows what was drawn into the last span `lock` gave; true where it
    // reached the window.
    virtual bool present() = 0;
    // The whole client area in one colour (0x00RRGGBB), shown at once.
    virtual void fill(std::uint32_t color) = 0;
    // Lets go of memory the window no longer shows, between frames: a still
    // scene draws none that would.
    virtual void giveBackUnusedMemory() {}
};

using PresenterOrWhyNot = Failable<std::unique_ptr<Sdl2Presenter>>;

// What SDL said of its latest failure.
Failure sdlsFailure();

// Why a Wayland window's picture is beyond the file-size limit (ulimit -f);
// none where it is within, or it is no Wayland window.
// NOTE: SDL's surface and renderer hand the compositor the picture in files
// as large as the window without a GPU, and Mesa crashed when refused one.
std::optional<Failure> whyWaylandPictureBeyondFileSizeLimit(SDL_Window* window);

// The ways there are, in order of cost.
std::size_t presenterWays();
// The first way that works for this window, from the `next`th on; `next`
// is left on the one after it, where to go on should it fail later. The
// reasons worth saying where none works, empty words where none is.
PresenterOrWhyNot pickPresenter(SDL_Window* window, std::size_t& next);

namespace x11 {
// Memory shared with a local X server that maps it from a file (MIT-SHM
// 1.2), for windows of 8 bits a channel.
PresenterOrWhyNot makeShmPresenter(SDL_Window* window);
// Any true or direct colour visual, through the core protocol's puts: a
// remote server, one without shared memory, 16 or 30 bits.
PresenterOrWhyNot makePutPresenter(SDL_Window* window);
}  // namespace x11

namespace wayland {
// Memory shared with the compositor (wl_shm), drawn at no more than the
// outputs show and stretched by the compositor beyond.
PresenterOrWhyNot makeShmPresenter(SDL_Window* window);
}  // namespace wayland
// The window surface: on X11 a shared-memory image the X server copies from;
// none on Wayland, or on X screens of a depth SDL has no pixel format for.
PresenterOrWhyNot makeSurfacePresenter(SDL_Window* window);
// An SDL renderer (OpenGL here) showing a streaming texture of the client's size.
PresenterOrWhyNot makeTexturePresenter(SDL_Window* window);

}  // namespace win32
