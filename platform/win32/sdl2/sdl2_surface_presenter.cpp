// Presenting through SDL's window surface.
#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

#include "sdl2_presenter.h"
#include "win32_failures.h"

namespace win32 {

namespace {

// NOTE: a new window surface is fresh shared memory, every page of it a
// fault at its first touch; asked for all at once, the kernel maps them
// several times faster, and the first picture comes that much sooner.
void prefault(SDL_Surface* surface) {
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(surface->pixels) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(surface->pixels) + std::uintptr_t(surface->pitch) * std::uintptr_t(surface->h);
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);  // older kernels refuse: no harm
}

// NOTE: SDL's surface is the whole window, however much of it the screen
// shows: for a window grown far past the screen (65533 x 65510 is granted)
// that is gigabytes, written every frame. Past the largest texture a GL
// renderer takes, this way refuses, as that one does.
constexpr int largestSide = 16384;

std::optional<Failure> whyBeyondLargestSurface(SDL_Window* window) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (width <= largestSide && height <= largestSide) return std::nullopt;
    return failureOf<Why::SurfaceTooLarge>(width, height, largestSide);
}

class SurfacePresenter final : public Sdl2Presenter {
public:
    explicit SurfacePresenter(SDL_Window* window) : m_window(window) {}
    ~SurfacePresenter() override {
        if (m_staging) SDL_FreeSurface(m_staging);
    }

    Failable<PixelSpan> lock() override {
        Failable<SDL_Surface*> had = windowSurface();
        if (had.failed()) return had.failure();
        SDL_Surface* surface = had.value();
        if (surface->w <= 0 || surface->h <= 0) return PixelSpan{};
        SDL_Surface* target = surface;
        // The device draws 32-bit XRGB; a desktop of another format (16-bit,
        // say) gets its pixels converted by a blit from a surface of ours.
        const Uint32 format = surface->format->format;
        if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) {
            if (!m_staging || m_staging->w != surface->w || m_staging->h != surface->h) {
                if (m_staging) SDL_FreeSurface(m_staging);
                m_staging = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
                if (!m_staging) return sdlsFailure();
            }
            target = m_staging;
        }
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return sdlsFailure();
        m_locked = target;
        return PixelSpan{static_cast<std::uint32_t*>(target->pixels), target->w, target->h, target->pitch / 4};
    }

    bool present() override {
        if (!m_locked) return false;
        if (SDL_MUSTLOCK(m_locked)) SDL_UnlockSurface(m_locked);
        const bool converted = m_locked != m_staging ||
                               SDL_BlitSurface(m_staging, nullptr, SDL_GetWindowSurface(m_window), nullptr) == 0;
        m_locked = nullptr;
        return converted && SDL_UpdateWindowSurface(m_window) == 0;
    }

    void fill(std::uint32_t color) override {
        const Failable<SDL_Surface*> had = windowSurface();
        if (had.failed()) return;
        SDL_Surface* surface = had.value();
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, Uint8(color >> 16), Uint8(color >> 8), Uint8(color)));
        SDL_UpdateWindowSurface(m_window);
    }

private:
    // Fetched anew each time: SDL replaces the surface when the window's size changes.
    Failable<SDL_Surface*> windowSurface() {
        if (std::optional<Failure> tooLarge = whyBeyondLargestSurface(m_window)) return *tooLarge;
        SDL_Surface* surface = SDL_GetWindowSurface(m_window);
        if (!surface) return sdlsFailure();
        if (surface->pixels != m_prefaulted) {
            if (surface->pixels) prefault(surface);
            m_prefaulted = surface->pixels;
        }
        return surface;
    }

    SDL_Window* m_window;
    void* m_prefaulted = nullptr;  // the pixels of the surface last prefaulted
    SDL_Surface* m_locked = nullptr;   // the surface being drawn into, between lock and present
    SDL_Surface* m_staging = nullptr;  // only where the desktop is not 32-bit XRGB
};

}  // namespace

PresenterOrWhyNot makeSurfacePresenter(SDL_Window* window) {
    // NOTE: with SDL_HINT_FRAMEBUFFER_ACCELERATION "0" (set when SDL starts)
    // this is a software surface or nothing: never a GL texture in disguise.
    if (std::optional<Failure> tooLarge = whyBeyondLargestSurface(window)) return *tooLarge;
    if (std::optional<Failure> beyondLimit = whyWaylandPictureBeyondFileSizeLimit(window)) return *beyondLimit;
    if (!SDL_GetWindowSurface(window)) return sdlsFailure();
    return std::make_unique<SurfacePresenter>(window);
}

}  // namespace win32
