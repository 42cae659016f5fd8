// The window as a web page: the canvas that fills the browser's viewport is
// the one window's client area.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win32_window_backend.h"

namespace win32 {

class WebWindowBackend final : public WindowBackend {
public:
    // Starts listening to the page: its size, its visibility.
    WebWindowBackend();

    std::optional<Failure> createWindow(HWND window, const std::string& utf8Title, POINT position,
                                        ClientSize size, bool resizable) override;
    void destroyWindow(HWND window) override;
    void showWindow(HWND window, ShowState state, std::uint32_t background) override;
    ClientSize clientSize(HWND window) override;
    void pollEvents(std::vector<WindowEvent>& events) override;
    std::optional<Failure> preparePresentation(HWND window) override;
    Failable<PixelSpan> lockClientPixels(HWND window, int firstRow) override;
    bool presentClientPixels(HWND window) override;
    int refreshRateHz(HWND) override { return 0; }
    bool waitForNextFrame(HWND window) override;
    void showMessageBox(const std::string& utf8Caption, const std::string& utf8Text, bool error) override;

private:
    // The canvas's size in device pixels for the window's client area: the
    // pixels its box covers, within what a canvas should hold.
    ClientSize deviceSize(HWND window);
    // Whether the canvas gives its 2D context; why not, where it does not.
    std::optional<Failure> canvasOpen();
    // A page holds one window; a second is refused.
    std::optional<HWND> m_window;
    ClientSize m_createdSize;  // the client area until the window is shown
    bool m_shown = false;
    bool m_canvasOpen = false;
    // A band of the client area's rows in device pixels, as presented:
    // 0x00RRGGBB for the device to stretch into, then RGBA for the canvas.
    // From malloc, which says when the page's memory cannot grow (the page
    // catches no exception).
    struct Free {
        void operator()(std::uint32_t* pixels) const { std::free(pixels); }
    };
    std::unique_ptr<std::uint32_t[], Free> m_pixels;
    struct Band {
        ClientSize whole;  // the canvas, in device pixels
        int top = 0, rows = 0;
    } m_band;
};

}  // namespace win32
