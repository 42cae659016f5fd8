#include "sdl2_presenter.h"

namespace win32 {

std::unique_ptr<Sdl2Presenter> pickPresenter(SDL_Window* window, std::string& error) {
    // NOTE: the window surface first. On X11 it presents through X shared
    // memory, far cheaper than any GL path on a machine without a GPU (where
    // GL is software). Where it does not exist (Wayland; 30-bit and palette X
    // visuals), SDL's renderer is the one way left.
    std::string surfaceError;
    if (auto surface = makeSurfacePresenter(window, surfaceError)) return surface;
    if (auto texture = makeTexturePresenter(window, error)) return texture;
    error = "no window surface (" + surfaceError + ") and no renderer (" + error + ")";
    return nullptr;
}

}  // namespace win32
