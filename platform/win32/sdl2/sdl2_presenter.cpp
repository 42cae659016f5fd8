#include "sdl2_presenter.h"

namespace win32 {

std::unique_ptr<Sdl2Presenter> pickPresenter(SDL_Window* window, std::string& error) {
    // NOTE: shared memory first, ours and then the window surface's. Both are
    // far cheaper than any GL path on a machine without a GPU (where GL is
    // software); ours costs the X server less to take in than SDL's, and
    // waits for it less. Where neither exists (Wayland; 30-bit and palette X
    // visuals), SDL's renderer is the one way left.
    std::string ignored;  // the window surface is there to fall back on
    if (auto shared = makeXShmPresenter(window, ignored)) return shared;
    std::string surfaceError;
    if (auto surface = makeSurfacePresenter(window, surfaceError)) return surface;
    if (auto texture = makeTexturePresenter(window, error)) return texture;
    error = "no window surface (" + surfaceError + ") and no renderer (" + error + ")";
    return nullptr;
}

}  // namespace win32
