#include "sdl2_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>  // the X events SDL passes on
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "sdl2_message_box.h"
#include "sdl2_message_text.h"
#include "sdl2_native_window.h"
#include "sdl2_session_bus.h"
#include "sdl2_video_driver.h"
#include "wayland/egl.h"
#include "wayland/log.h"
#include "sdl2_window_icon.h"
#include "x11/scale.h"
#include "x11/title.h"
#include "x11/window_watch.h"
#include "win32_platform.h"

namespace win32 {

Sdl2WindowBackend::~Sdl2WindowBackend() {
    for (auto& [window, record] : m_windows) {
        record.presenters.drop();  // before its window
        record.decoration.reset();
        SDL_DestroyWindow(record.sdl);
    }
    if (m_open) SDL_Quit();
}

std::optional<Failure> Sdl2WindowBackend::open() {
    const SessionBusHiddenFromSdl noBus;
    // Like any window on Windows, the program's leaves the screen saver and
    // the screen lock to do as they would: SDL's default is to hold them off.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    x11::sayLostConnections();
    // NOTE: SDL's window surface is otherwise an OpenGL texture, which on a
    // machine without a GPU is software GL at several times the CPU cost of
    // presenting through X shared memory.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The Win32 stand-in turns SIGINT and SIGTERM into close requests itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const VideoDriverChoice choice = chooseVideoDrivers();
    if (!choice.whyNone.empty()) return failureOf<Why::NoDisplay>(choice.whyNone.c_str());
    // NOTE: no compose sequences, since the program reads no text: the
    // locale's compose table, which libX11 and xkbcommon parse as SDL starts,
    // is half a megabyte for UTF-8, the largest cost before the first picture.
    m_noComposeSequences = std::make_unique<EmptyComposeTable>();
    // NOTE: Mesa's EGL and xkbcommon write their warnings and errors on
    // stderr (a driver that cannot load, keyboard data that cannot be read),
    // where the program says why in its own line; a person who sets either
    // level keeps what they set.
    setenv("EGL_LOG_LEVEL", "fatal", 0);
    setenv("XKB_LOG_LEVEL", "critical", 0);
    wayland::keepLibwaylandsLines();
    // Each driver started on its own, so that one that works spares asking
    // the next anything: a Wayland compositor that would hang or crash SDL
    // is not even looked at where X11 comes first and answers.
    NoDriverStarted notStarted;
    for (const VideoDriverAttempt& attempt : choice.attempts) {
        if (closeSignalled()) break;  // the user gave up on the start: no need to say why it failed
        x11::Connection held;  // let go once SDL has a connection of its own, or has failed to
        const SdlStart start = howSdlMayStart(attempt, notStarted, held);
        if (start == SdlStart::No) continue;
        // The window's frame, where the compositor draws none, is the
        // program's own (wayland/decoration.h).
        SDL_SetHintWithPriority("SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR", "0", SDL_HINT_OVERRIDE);
        // Over an SDL_VIDEODRIVER that is set but empty, which SDL would take
        // as leave to try every driver it has.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, attempt.driver.c_str(), SDL_HINT_OVERRIDE);
        if (SDL_strcasecmp(attempt.driver.c_str(), "wayland") == 0)
            m_startGuard = std::make_unique<wayland::StartGuard>();
        if (m_startGuard) m_startGuard->sdlStarting(true);
        const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
        if (m_startGuard) m_startGuard->sdlStarting(false);
        if (started) {
            m_open = true;
            return std::nullopt;
        }
        exitIfTheCompositorWentAway();
        m_startGuard.reset();
        notStarted.failed(SDL_GetError());
    }
    return failureOf<Why::NoDisplay>(notStarted.said().c_str());
}

Sdl2WindowBackend::Window* Sdl2WindowBackend::find(HWND window) {
    auto found = m_windows.find(window);
    return found == m_windows.end() ? nullptr : &found->second;
}

HWND Sdl2WindowBackend::findById(unsigned id) const {
    for (const auto& [window, record] : m_windows)
        if (SDL_GetWindowID(record.sdl) == id) return window;
    return nullptr;
}

namespace {

// NOTE: SDL 2.26 makes every Wayland window an EGL one, and where Mesa has
// no driver it can load says only "EGL not initialized".
Failure whyNoWindow() {
    const Failure sdls = sdlsFailure();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcasecmp(driver, "wayland") != 0 || !std::strstr(sdls.words, "EGL")) return sdls;
    // Blamed on EGL only where EGL cannot start on a connection of the program's own either.
    wl_display* own = wl_display_connect(nullptr);
    if (!own) return sdls;
    const bool eglStarts = !wayland::whyEglCannotStart(own);
    wl_display_disconnect(own);
    return eglStarts ? sdls : failureOf<Why::NoEglForWaylandWindow>(linkedSdlVersion().c_str(), sdls.words);
}

}  // namespace

std::optional<Failure> Sdl2WindowBackend::createWindow(HWND window, const std::string& utf8Title, POINT position,
                                                       ClientSize size, bool resizable) {
    const Uint32 flags = SDL_WINDOW_HIDDEN | (resizable ? SDL_WINDOW_RESIZABLE : 0);
    SDL_Window* sdl = SDL_CreateWindow(utf8Title.c_str(), position.x, position.y, size.width,
                                       size.height, flags);
    if (!sdl) {
        // Nothing more is tried on a connection the compositor has dropped:
        // SDL's words would blame EGL, and its clean-up would crash.
        exitIfTheCompositorWentAway();
        return whyNoWindow();
    }
    const NativeWindow native = nativeWindowOf(sdl);
    if (native.server == NativeWindow::Server::X11) m_x11 = native.x11Display;
    if (native.server == NativeWindow::Server::Wayland) m_wayland = native.waylandDisplay;
    if (m_x11) {
        x11::watchWindows(m_x11);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // for a DestroyNotify of ours
        m_scale = x11::desktopScaleOf(m_x11);
    }
    // The window is its size in logical pixels: on a scaled X11 desktop that
    // many times larger in the server's, hidden still.
    if (m_scale != 1) {
        const auto onScreen = [](LONG coordinate) { return coordinate > -32768 && coordinate < 32768; };
        if (onScreen(position.x) && onScreen(position.y))  // not a placement left to SDL or the window manager
            SDL_SetWindowPosition(sdl, int(std::lround(position.x * m_scale)), int(std::lround(position.y * m_scale)));
        SDL_SetWindowSize(sdl, int(std::lround(size.width * m_scale)), int(std::lround(size.height * m_scale)));
    }
    Window& record = m_windows[window];
    record.sdl = sdl;
    record.title = utf8Title;
    adoptX11Window(record);  // its title and icon first, before anything that takes a while
    if (m_x11 && !m_refresh) m_refresh = std::make_unique<x11::RefreshRate>(m_x11);
    return std::nullopt;
}

void Sdl2WindowBackend::adoptX11Window(Window& record) {
    const NativeWindow native = nativeWindowOf(record.sdl);
    if (native.server != NativeWindow::Server::X11 || native.x11Window == record.x11Window) return;
    record.x11Window = native.x11Window;
    x11::watchWindow(record.x11Window);
    x11::setLegacyTitle(record.sdl, record.title);
    setWindowIcon(record.sdl);
}

// The frame made anew around the surface SDL gave the window in place of
// the one it had, the old frame let go first.
void Sdl2WindowBackend::adoptWaylandSurface(Window& record) {
    if (!record.decoration || record.decoration->around(record.sdl)) return;
    record.decoration.reset();
    record.decoration = wayland::Decoration::around(record.sdl, record.title);
}

void Sdl2WindowBackend::destroyWindow(HWND window) {
    Window* record = find(window);
    if (!record) return;
    record->presenters.drop();  // before its window
    record->decoration.reset();
    SDL_DestroyWindow(record->sdl);
    // The server's answers to destroying a window another client destroyed
    // first are errors, to be read while the watch is still there to take
    // them: SDL gives Xlib's fatal handler back as it quits.
    if (m_x11) XSync(m_x11, False);
    m_windows.erase(window);
}

Sdl2Presenter* Sdl2WindowBackend::presenterOf(Window& record, Pick pick) {
    m_readOutsideSdl = true;
    if (Sdl2Presenter* presenter = record.presenters.inUse()) return presenter;
    if (pick == Pick::Never) return nullptr;
    // A dropped connection ends the program, as SDL_QUIT would: no way of
    // presenting is tried on it (SDL's renderer crashed there).
    exitIfTheCompositorWentAway();
    if (record.presenters.whyNone()) return nullptr;
    Sdl2Presenter* picked = record.presenters.current(record.sdl);
    // Every way failing may be the compositor going as they were tried.
    if (!picked) exitIfTheCompositorWentAway();
    adoptX11Window(record);
    adoptWaylandSurface(record);
    return picked;
}

void Sdl2WindowBackend::showWindow(HWND window, ShowState state, std::uint32_t background) {
    Window* record = find(window);
    if (!record) return;
    switch (state) {
        case ShowState::Hidden: SDL_HideWindow(record->sdl); return;
        case ShowState::Normal:
            SDL_ShowWindow(record->sdl);
            SDL_RestoreWindow(record->sdl);
            break;
        case ShowState::Minimized:
            SDL_ShowWindow(record->sdl);
            SDL_MinimizeWindow(record->sdl);
            break;
        case ShowState::Maximized:
            SDL_ShowWindow(record->sdl);
            SDL_MaximizeWindow(record->sdl);
            break;
    }
    if (m_wayland && !std::exchange(record->decorationAsked, true))
        record->decoration = wayland::Decoration::around(record->sdl, record->title);
    // The class background shows until the program first presents.
    if (!record->presented)
        if (Sdl2Presenter* presenter = presenterOf(*record)) presenter->fill(background);
    if (state != ShowState::Hidden) m_startGuard.reset();  // started: a loss from here on is heard as SDL_QUIT
}

ClientSize Sdl2WindowBackend::clientSize(HWND window) {
    Window* record = find(window);
    if (!record) return {};
    ClientSize size;
    SDL_GetWindowSize(record->sdl, &size.width, &size.height);
    return logical(size);
}

// What the program sees of a size the server has: everything it is told is
// in logical pixels; the presenters fill the server's.
ClientSize Sdl2WindowBackend::logical(ClientSize pixels) const {
    if (m_scale == 1) return pixels;
    return {int(std::lround(pixels.width / m_scale)), int(std::lround(pixels.height / m_scale))};
}

// NOTE: one poll of the X connection and RandR's, where SDL's pump makes
// four system calls a frame for a window nothing happens to. Where events
// may wait in Xlib's or xcb's queues (a presenter read past them), SDL
// looks; on Wayland it always does.
bool Sdl2WindowBackend::displayMayHaveSpoken() {
    if (!m_x11) return true;
    const bool queued = std::exchange(m_readOutsideSdl, false) || XEventsQueued(m_x11, QueuedAlready) > 0;
    pollfd connections[] = {{ConnectionNumber(m_x11), POLLIN, 0}, {m_refresh ? m_refresh->descriptor() : -1, POLLIN, 0}};
    if (queued && connections[1].fd < 0) return true;
    if (poll(connections, 2, 0) > 0 && connections[1].revents) m_refresh->heard();
    return queued || connections[0].revents != 0;
}

// NOTE: SDL 2.26 turns a broken Wayland connection into SDL_QUIT, as if the
// person had closed every window; on X11 the same loss ends the program with
// Xlib's line and 1, and so it does here.
void Sdl2WindowBackend::exitIfTheCompositorWentAway() {
    // While it starts, libwayland may not have heard it yet (a write that
    // found the connection gone leaves no error): the start's watch has.
    if (m_startGuard && m_startGuard->connectionLost()) m_startGuard->endForTheLostCompositor();
    const int lost = m_wayland ? wl_display_get_error(m_wayland) : 0;
    if (lost == 0) return;
    // A protocol error is said with the compositor's words for it.
    const wl_interface* refusedBy = nullptr;
    std::uint32_t object = 0;
    wl_display_get_protocol_error(m_wayland, &refusedBy, &object);
    const std::string line = wayland::libwaylandsLastLine();
    const std::string why = refusedBy && !line.empty()
                                ? wordsFor<Why::CompositorEndedForProtocolError>(line.c_str())
                                : wayland::whyLibwaylandGaveUp(lost);
    const char* socket = SDL_getenv("WAYLAND_DISPLAY");
    endWithFailure(failureOf<Why::LostCompositor>(socket && *socket ? socket : "wayland-0", why.c_str()));
}

void Sdl2WindowBackend::pollEvents(std::vector<WindowEvent>& events) {
    if (displayMayHaveSpoken()) SDL_PumpEvents();
    SDL_Event event;
    // What SDL queued itself (a window shown, say) comes out without a look at the server.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (event.type == SDL_QUIT) {
            exitIfTheCompositorWentAway();
            for (const auto& [window, record] : m_windows)
                events.push_back({WindowEvent::Kind::CloseRequested, window, {}});
            continue;
        }
        // A renderer's textures and targets are gone with its device: what
        // the windows showed through them has to be presented again.
        if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
            for (const auto& [window, record] : m_windows) events.push_back({WindowEvent::Kind::Exposed, window, {}});
            continue;
        }
        if (event.type == SDL_SYSWMEVENT) {
            if (event.syswm.msg && event.syswm.msg->subsystem == SDL_SYSWM_X11) {
                x11::noteEvent(event.syswm.msg->msg.x11.event);
            }
            continue;
        }
        if (event.type != SDL_WINDOWEVENT) continue;
        HWND window = findById(event.window.windowID);
        if (!window) continue;

        // NOTE: once every way of presenting has failed, a new size or an
        // uncovered window is worth trying them again: what failed at one
        // size (a texture past the GL limit, memory refused once) may work.
        switch (event.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: find(window)->presenters.tryAllAgain(); break;
            default: break;
        }
        switch (event.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                events.push_back({WindowEvent::Kind::Resized, window,
                                  logical({event.window.data1, event.window.data2})});
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                events.push_back({WindowEvent::Kind::Minimized, window, {}});
                break;
            case SDL_WINDOWEVENT_RESTORED:
                events.push_back({WindowEvent::Kind::Restored, window, {}});
                break;
            case SDL_WINDOWEVENT_MAXIMIZED:
                events.push_back({WindowEvent::Kind::Maximized, window, {}});
                break;
            case SDL_WINDOWEVENT_CLOSE:
                events.push_back({WindowEvent::Kind::CloseRequested, window, {}});
                break;
            // Whatever else happens to a window, bar focus and the pointer,
            // may have cost it its pixels; uncovered, it has lost them for sure.
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_MOVED:
                events.push_back({WindowEvent::Kind::Exposed, window, {}});
                break;
            default: break;
        }
    }
    for (auto& [window, record] : m_windows) {
        if (Sdl2Presenter* presenter = record.presenters.inUse()) presenter->giveBackUnusedMemory();
        if (record.decoration && record.decoration->closeAsked())
            events.push_back({WindowEvent::Kind::CloseRequested, window, {}});
    }
    // A window another client destroyed is closed, as far as the person is
    // concerned: the program hears it as a close, once.
    for (auto& [window, record] : m_windows)
        if (record.x11Window && !record.closedByAnother && x11::windowDestroyed(record.x11Window)) {
            record.closedByAnother = true;
            events.push_back({WindowEvent::Kind::CloseRequested, window, {}});
        }
}

std::optional<Failure> Sdl2WindowBackend::preparePresentation(HWND window) {
    Window* record = find(window);
    if (!record) return failureOf<Why::WindowGone>();
    if (presenterOf(*record)) return std::nullopt;
    return record->presenters.whyNone();
}

// The whole client area at once, whichever row is asked for.
Failable<PixelSpan> Sdl2WindowBackend::lockClientPixels(HWND window, int /*firstRow*/) {
    Window* record = find(window);
    if (!record) return PixelSpan{};
    // NOTE: a way of presenting can fail at any time, not only at the start:
    // the X server refuses to map the memory of a larger window, a file-size
    // limit stops it growing. The next way in order takes over; only when
    // none is left does the device hear of it.
    for (;;) {
        Sdl2Presenter* presenter = presenterOf(*record);
        if (!presenter) return *record->presenters.whyNone();
        Failable<PixelSpan> pixels = presenter->lock();
        if (!pixels.failed()) return pixels;
        record->presenters.failed(pixels.failure());
    }
}

bool Sdl2WindowBackend::presentClientPixels(HWND window) {
    Window* record = find(window);
    Sdl2Presenter* presenter = record ? presenterOf(*record, Pick::Never) : nullptr;
    if (!presenter) return false;
    const bool reached = presenter->present();
    record->presented = record->presented || reached;
    return reached;
}

int Sdl2WindowBackend::refreshRateHz(HWND window) {
    Window* record = find(window);
    if (record && m_refresh && m_refresh->knowsRates()) {
        int x = 0, y = 0, width = 0, height = 0;
        SDL_GetWindowPosition(record->sdl, &x, &y);
        SDL_GetWindowSize(record->sdl, &width, &height);
        const int hz = m_refresh->at(x + width / 2, y + height / 2);
        return hz > 0 ? hz : 60;  // Xvfb's modes have no clock; a screen may have no output lit
    }
    SDL_DisplayMode mode;
    if (!record || SDL_GetWindowDisplayMode(record->sdl, &mode) != 0 || mode.refresh_rate <= 0) return 60;
    return mode.refresh_rate;
}

// The program's window, which names the display server a box is to show on.
SDL_Window* Sdl2WindowBackend::boxOwner() const {
    for (const auto& [window, record] : m_windows)
        if (!record.closedByAnother) return record.sdl;
    return nullptr;
}

// A program started from a menu has no terminal: the box is what its user
// sees. SDL draws it itself on X11; on Wayland SDL 2.26 runs zenity for it,
// and where that is missing the line on stderr is all there is.
void Sdl2WindowBackend::showMessageBox(const std::string& utf8Caption, const std::string& utf8Text, bool error) {
    // NOTE: SDL starts zenity for the box on Wayland, and the empty compose
    // table is a descriptor of this process alone: the user's setting goes
    // back before anything is started. SDL has read the table by now.
    m_noComposeSequences.reset();
    m_startGuard.reset();  // the box ends with the program, whatever the compositor does
    showSdlMessageBox(utf8Caption, error ? failureBoxText(utf8Text) : wrapText(utf8Text, 60), error, boxOwner());
}

}  // namespace win32
