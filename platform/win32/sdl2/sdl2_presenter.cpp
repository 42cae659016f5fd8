#include "sdl2_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <string>

#include "sdl2_native_window.h"
#include "sdl2_shared_memory.h"
#include "win32_failures.h"

namespace win32 {

namespace {

struct Way {
    PresenterOrWhyNot (*make)(SDL_Window*);
    std::optional<Why> missing;  // for the reason, where it is worth saying
};

// NOTE: ours first, since they keep no more memory than the screen shows;
// SDL's surface and renderer keep the whole window (gigabytes at 16000 x
// 16000) and are left for what ours cannot serve. Ours failing is no news
// while SDL's are there to fall back on, so their reasons are not said.
constexpr Way ways[] = {
    {x11::makeShmPresenter, std::nullopt},
    {x11::makePutPresenter, std::nullopt},
    {wayland::makeShmPresenter, std::nullopt},
    {makeSurfacePresenter, Why::NoWindowSurface},
    {makeTexturePresenter, Why::NoRenderer},
};

}  // namespace

std::size_t presenterWays() { return std::size(ways); }

PresenterOrWhyNot pickPresenter(SDL_Window* window, std::size_t& next) {
    // Each way that is missing, with why; ways missing for the same reason
    // share it: "no window surface and no renderer (why)".
    std::string reasons, missing, lastWhy;
    const auto said = [&] {
        if (!missing.empty()) reasons += (reasons.empty() ? "" : " and ") + missing + " (" + lastWhy + ")";
        missing.clear();
    };
    for (; next < std::size(ways); ++next) {
        PresenterOrWhyNot way = ways[next].make(window);
        if (!way.failed()) {
            ++next;
            return way;
        }
        if (!ways[next].missing) continue;
        const std::string why = way.failure().words;
        if (!missing.empty() && why != lastWhy) said();
        missing += (missing.empty() ? "" : " and ") + std::string(wordsOf(*ways[next].missing));
        lastWhy = why;
    }
    said();
    // Empty words, where the ways left were only ours: none worth saying.
    return failureOf<Why::InOthersWords>(reasons.c_str());
}

Failure sdlsFailure() { return failureOf<Why::InOthersWords>(SDL_GetError()); }

std::optional<Failure> whyWaylandPictureBeyondFileSizeLimit(SDL_Window* window) {
    if (nativeWindowOf(window).server != NativeWindow::Server::Wayland) return std::nullopt;
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(window, &width, &height);
    return whyBeyondFileSizeLimit(std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0)) * 4);
}

}  // namespace win32
