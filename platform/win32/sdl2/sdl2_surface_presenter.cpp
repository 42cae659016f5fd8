// Presenting through SDL's window surface.
#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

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

bool withinLargestSurface(SDL_Window* window, std::string& error) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (width <= largestSide && height <= largestSide) return true;
    error = wordsFor<Why::SurfaceTooLarge>(width, height, largestSide);
    return false;
}

class SurfacePresenter final : public Sdl2Presenter {
public:
    explicit SurfacePresenter(SDL_Window* window) : m_window(window) {}
    ~SurfacePresenter() override {
        if (m_staging) SDL_FreeSurface(m_staging);
    }

    PixelSpan lock(std::string& error) override {
        SDL_Surface* surface = windowSurface(error);
        if (!surface) return {};
        if (surface->w <= 0 || surface->h <= 0) return {};
        SDL_Surface* target = surface;
        // The device draws 32-bit XRGB; a desktop of another format (16-bit,
        // say) gets its pixels converted by a blit from a surface of ours.
        const Uint32 format = surface->format->format;
        if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) {
            if (!m_staging || m_staging->w != surface->w || m_staging->h != surface->h) {
                if (m_staging) SDL_FreeSurface(m_staging);
                m_staging = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
                if (!m_staging) {
                    error = SDL_GetError();
                    return {};
                }
            }
            target = m_staging;
        }
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
            error = SDL_GetError();
            return {};
        }
        m_locked = target;
        return {static_cast<std::uint32_t*>(target->pixels), target->w, target->h, target->pitch / 4};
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
        std::string error;
        SDL_Surface* surface = windowSurface(error);
        if (!surface) return;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, Uint8(color >> 16), Uint8(color >> 8), Uint8(color)));
        SDL_UpdateWindowSurface(m_window);
    }

private:
    // Fetched anew each time: SDL replaces the surface when the window's size changes.
    SDL_Surface* windowSurface(std::string& error) {
        if (!withinLargestSurface(m_window, error)) return nullptr;
        SDL_Surface* surface = SDL_GetWindowSurface(m_window);
        if (!surface) {
            error = SDL_GetError();
            return nullptr;
        }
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

std::unique_ptr<Sdl2Presenter> makeSurfacePresenter(SDL_Window* window, std::string& error) {
    // NOTE: with SDL_HINT_FRAMEBUFFER_ACCELERATION "0" (set when SDL starts)
    // this is a software surface or nothing: never a GL texture in disguise.
    if (!withinLargestSurface(window, error) || !withinFileSizeLimitOnWayland(window, error)) return nullptr;
    if (!SDL_GetWindowSurface(window)) {
        error = SDL_GetError();
        return nullptr;
    }
    return std::make_unique<SurfacePresenter>(window);
}

}  // namespace win32
