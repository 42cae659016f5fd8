// Presenting through an SDL renderer: a streaming texture the size of the
// client area, copied to the window one to one. The stretch stays the
// device's own, so the picture is the same as on the surface path.
#include <SDL.h>

#include "sdl2_native_window.h"
#include "sdl2_presenter.h"
#include "wayland/egl.h"

namespace win32 {

namespace {

class TexturePresenter final : public Sdl2Presenter {
public:
    explicit TexturePresenter(SDL_Renderer* renderer) : m_renderer(renderer) {}
    ~TexturePresenter() override {
        if (m_texture) SDL_DestroyTexture(m_texture);
        SDL_DestroyRenderer(m_renderer);
    }

    Failable<PixelSpan> lock() override {
        int width = 0, height = 0;
        SDL_Window* window = SDL_RenderGetWindow(m_renderer);
        SDL_GetWindowSize(window, &width, &height);
        if (width <= 0 || height <= 0) return PixelSpan{};
        if (!m_texture || width != m_width || height != m_height) {
            if (m_texture) SDL_DestroyTexture(m_texture);
            m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
            if (!m_texture) return sdlsFailure();
            m_width = width;
            m_height = height;
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(m_texture, nullptr, &pixels, &pitch) != 0) return sdlsFailure();
        m_locked = true;
        return PixelSpan{static_cast<std::uint32_t*>(pixels), width, height, pitch / 4};
    }

    bool present() override {
        if (!m_locked) return false;
        SDL_UnlockTexture(m_texture);
        m_locked = false;
        if (SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr) != 0) return false;
        SDL_RenderPresent(m_renderer);  // says nothing of how it went: a lost device comes as an event
        return true;
    }

    void fill(std::uint32_t color) override {
        SDL_SetRenderDrawColor(m_renderer, Uint8(color >> 16), Uint8(color >> 8), Uint8(color), 0xFF);
        SDL_RenderClear(m_renderer);
        SDL_RenderPresent(m_renderer);
    }

private:
    SDL_Renderer* m_renderer;
    SDL_Texture* m_texture = nullptr;
    int m_width = 0, m_height = 0;
    bool m_locked = false;
};

}  // namespace

PresenterOrWhyNot makeTexturePresenter(SDL_Window* window) {
    // The device paces presents to the retrace itself; SDL's vsync would
    // wait a second time (or, on Xvfb, sleep a fixed 16 ms).
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (const NativeWindow native = nativeWindowOf(window); native.server == NativeWindow::Server::Wayland) {
        if (std::optional<Failure> beyondLimit = whyWaylandPictureBeyondFileSizeLimit(window)) return *beyondLimit;
        if (std::optional<Failure> noEgl = wayland::whyEglCannotStart(native.waylandDisplay)) return *noEgl;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) return sdlsFailure();
    return std::make_unique<TexturePresenter>(renderer);
}

}  // namespace win32
