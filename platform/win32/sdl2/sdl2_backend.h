// Real windows on X11 and Wayland, through SDL2.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "sdl2_compose_table.h"
#include "sdl2_presenter_chain.h"
#include "wayland/decoration.h"
#include "wayland/start_guard.h"
#include "x11/refresh.h"
#include "win32_window_backend.h"

struct SDL_Window;
typedef struct _XDisplay Display;
struct wl_display;

namespace win32 {

class Sdl2WindowBackend final : public WindowBackend {
public:
    Sdl2WindowBackend() = default;
    Sdl2WindowBackend(const Sdl2WindowBackend&) = delete;
    Sdl2WindowBackend& operator=(const Sdl2WindowBackend&) = delete;
    ~Sdl2WindowBackend() override;

    // Starts SDL's video; why not, where there is no display.
    std::optional<Failure> open();

    std::optional<Failure> createWindow(HWND window, const std::string& utf8Title, POINT position,
                                        ClientSize size, bool resizable) override;
    void destroyWindow(HWND window) override;
    void showWindow(HWND window, ShowState state, std::uint32_t background) override;
    ClientSize clientSize(HWND window) override;
    void pollEvents(std::vector<WindowEvent>& events) override;
    std::optional<Failure> preparePresentation(HWND window) override;
    Failable<PixelSpan> lockClientPixels(HWND window, int firstRow) override;
    bool presentClientPixels(HWND window) override;
    int refreshRateHz(HWND window) override;
    void showMessageBox(const std::string& utf8Caption, const std::string& utf8Text, bool error) override;

private:
    struct Window {
        SDL_Window* sdl = nullptr;
        std::string title;             // UTF-8
        unsigned long x11Window = 0;   // SDL's X window for it, on X11
        bool closedByAnother = false;  // destroyed by another X client, and said to be closed
        Sdl2PresenterChain presenters;  // picked at the first need
        bool presented = false;
        // On Wayland, where the compositor draws no frame: made as the
        // window is first shown, since SDL gives a hidden window no role.
        std::unique_ptr<wayland::Decoration> decoration;
        bool decorationAsked = false;
    };
    Window* find(HWND window);
    // Whether the display server may have said anything since SDL last looked.
    bool displayMayHaveSpoken();
    // Ends the program, saying so, where the connection to the compositor is
    // lost: SDL's quit may come from that rather than from the person, and
    // nothing more is tried on it.
    void exitIfTheCompositorWentAway();
    // The window's presenter, to be used now: the one in use, or one picked
    // where there is none and `pick` says so. Every lock, present and fill
    // goes through here, since they (and picking) may read the X server's
    // replies, and events past them, outside SDL.
    enum class Pick { WhereNone, Never };
    Sdl2Presenter* presenterOf(Window& record, Pick pick = Pick::WhereNone);
    // What the program sets on SDL's X window (the legacy title, the icon),
    // and watches it for, on the window SDL has now: it may make a new one
    // as it gives the window a renderer.
    void adoptX11Window(Window& record);
    void adoptWaylandSurface(Window& record);
    HWND findById(unsigned id) const;
    SDL_Window* boxOwner() const;
    ClientSize logical(ClientSize pixels) const;

    bool m_open = false;
    Display* m_x11 = nullptr;         // SDL's X connection, on X11
    wl_display* m_wayland = nullptr;  // SDL's compositor connection, on Wayland
    bool m_readOutsideSdl = true;     // a presenter was used since SDL last looked (presenterOf)
    double m_scale = 1;               // device pixels a logical pixel takes (X11's Xft.dpi)
    std::map<HWND, Window> m_windows;
    std::unique_ptr<EmptyComposeTable> m_noComposeSequences;  // while SDL runs
    std::unique_ptr<x11::RefreshRate> m_refresh;              // on X11
    std::unique_ptr<wayland::StartGuard> m_startGuard;        // on Wayland, until the first window shows
};

}  // namespace win32
