// The least a program costs that keeps a still picture in an SDL window: its
// window surface (SDL's plain software one, no GL) filled once, then once a
// refresh SDL's events drained and a sleep. tools/measure-cpu measures the
// program beside it, in turns, since this machine's speed drifts.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

void fill(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);  // anew after each resize
    if (!surface) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xFF, 0xFF, 0x00));
    SDL_UpdateWindowSurface(window);
}

}  // namespace

int main(int, char**) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "still-window-floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Vorlan - the floor", 100, 100, 800, 600, SDL_WINDOW_RESIZABLE);
    if (!window) {
        std::fprintf(stderr, "still-window-floor: %s\n", SDL_GetError());
        return 1;
    }
    fill(window);
    const auto period = std::chrono::microseconds(1'000'000 / 60);
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        SDL_Event event;
        bool stale = false;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                SDL_DestroyWindow(window);
                SDL_Quit();
                return 0;
            }
            if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                                  event.window.event == SDL_WINDOWEVENT_EXPOSED))
                stale = true;
        }
        if (stale) fill(window);
        next += period;
        std::this_thread::sleep_until(next);
    }
}
