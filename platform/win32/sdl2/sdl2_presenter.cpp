#include "sdl2_presenter.h"

#include <optional>

#include "win32_failures.h"

namespace win32 {

namespace {

struct Way {
    std::unique_ptr<Sdl2Presenter> (*make)(SDL_Window*, std::string&);
    std::optional<Why> missing;  // for the reason, where it is worth saying
};

// NOTE: shared memory first, ours and then the window surface's. Both are far
// cheaper than any GL path on a machine without a GPU (where GL is software);
// ours costs the X server less to take in than SDL's, and waits for it less.
// Where neither exists (Wayland; 30-bit and palette X visuals), SDL's
// renderer is the one way left. Ours failing is no news while the window
// surface is there to fall back on, so its reason is not said.
constexpr Way ways[] = {
    {makeXShmPresenter, std::nullopt},
    {makeSurfacePresenter, Why::NoWindowSurface},
    {makeTexturePresenter, Why::NoRenderer},
};

}  // namespace

std::unique_ptr<Sdl2Presenter> pickPresenter(SDL_Window* window, std::size_t& next, std::string& error) {
    std::string reasons;
    for (; next < std::size(ways); ++next) {
        std::string why;
        if (auto presenter = ways[next].make(window, why)) {
            ++next;
            return presenter;
        }
        if (ways[next].missing)
            reasons += (reasons.empty() ? "" : " and ") + std::string(wordsOf(*ways[next].missing)) + " (" + why + ")";
    }
    error = reasons;  // none worth saying, where the ways left were only ours
    return nullptr;
}

}  // namespace win32
