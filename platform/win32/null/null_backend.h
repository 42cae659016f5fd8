// A window backend without a display: windows are records in memory, presents
// land in a pixel array, and tests play the desktop's part (resize, minimise,
// restore, close) through its methods.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win32_window_backend.h"

namespace win32 {

class NullWindowBackend final : public WindowBackend {
public:
    struct Window {
        std::string title;
        POINT position{};
        ClientSize size;
        ShowState shown = ShowState::Hidden;
        std::uint32_t background = 0;
        // The client area, row by row: what is drawn into it shows at once, and
        // every loss (a resize, minimise, restore, uncovering, a present that
        // did not reach it) drops it to the background, as a screen would.
        std::vector<std::uint32_t> pixels;
        int presents = 0;
    };

    std::optional<Failure> createWindow(HWND window, const std::string& utf8Title, POINT position,
                                        ClientSize size, bool resizable) override;
    void destroyWindow(HWND window) override;
    void showWindow(HWND window, ShowState state, std::uint32_t background) override;
    ClientSize clientSize(HWND window) override;
    void pollEvents(std::vector<WindowEvent>& events) override;
    std::optional<Failure> preparePresentation(HWND window) override;
    Failable<PixelSpan> lockClientPixels(HWND window, int firstRow) override;
    bool presentClientPixels(HWND window) override;
    int refreshRateHz(HWND) override { return m_refreshRateHz; }
    void showMessageBox(const std::string& utf8Caption, const std::string& utf8Text, bool error) override;

    // The desktop's side: each change is reported at the program's next look.
    void resize(HWND window, ClientSize size);
    void minimize(HWND window);
    // To the whole work area, the size placeMaximizedWindowsAt names.
    void maximize(HWND window);
    void restore(HWND window);
    void requestClose(HWND window);
    // Another window covered this one and went: what it showed is gone,
    // which the program hears at its next look.
    void expose(HWND window);

    // Null when the window does not exist (any more).
    const Window* window(HWND window) const;
    std::vector<HWND> windows() const;
    // The next window creation fails with this reason.
    void failNextCreate(std::string reason) { m_failure = std::move(reason); }
    // New windows get this client size, whatever they ask for, as a tiling
    // window manager gives them its tile.
    void placeNewWindowsAt(ClientSize size) { m_placement = size; }
    // A maximised window's client area: the screen's work area.
    void placeMaximizedWindowsAt(ClientSize size) { m_workArea = size; }
    // Nothing can be presented to any window, for this reason, until this is
    // called with an empty one.
    void failPresentation(std::string reason) { m_presentationFailure = std::move(reason); }
    // The next present does not reach its window, which keeps its background.
    void failNextPresent() { m_failNextPresent = true; }
    // Presents are taken this many rows at a time, as a page takes them;
    // 0, the default: the whole client area at once.
    void presentInBandsOf(int rows) { m_bandRows = rows; }
    // Unpaced by default; a rate makes presents wait as on a display.
    void setRefreshRateHz(int hz) { m_refreshRateHz = hz; }
    // Every message box shown (and answered at once), in order.
    struct ShownMessageBox {
        std::string caption, text;
        bool error;
    };
    std::vector<ShownMessageBox> messageBoxes;
    // Called each time the program looks for events, before they are
    // handed over, so that a test can play the desktop step by step.
    std::function<void()> onPoll;

private:
    Window* find(HWND window);
    void setSize(Window& record, ClientSize size);
    void changeShowState(HWND window, ShowState state, WindowEvent::Kind reported);

    std::map<HWND, Window> m_windows;
    std::vector<WindowEvent> m_pending;
    std::string m_failure;
    ClientSize m_placement;  // zero: as asked
    ClientSize m_workArea{1920, 1050};
    std::string m_presentationFailure;
    bool m_failNextPresent = false;
    int m_refreshRateHz = 0;
    int m_bandRows = 0;
};

}  // namespace win32
