// Display servers a test starts for itself, where the desktop that
// scripts/test provides is not the one it needs.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image.h"
#include "launched_program.h"

namespace e2e {

// A kind of X screen a test's table runs the program on: its name for the
// trace, its depth and more of Xvfb's options.
struct XScreenKind {
    const char* name;
    int depth;
    std::vector<std::string> options;
};

// Whether the machine has zenity, through which SDL shows a box on Wayland
// and which every GNOME desktop has: each failure-box table has a row of
// each, set by the program's PATH.
enum class Zenity { Installed, Missing };
const char* nameOf(Zenity zenity);
std::string pathWhere(Zenity zenity);  // "PATH=..."
// Whether a row of that kind can run here: one with zenity needs it
// installed, which CI has (a failure there, a note on a developer's machine).
bool canRun(Zenity zenity);

// An Xvfb of the test's own, with one screen of the given depth and no
// window manager; `options` are more of Xvfb's ("-extension MIT-SHM", say),
// `limit` a shell's ulimit to start it under ("ulimit -v 244000").
class OwnXServer {
public:
    OwnXServer(int depth, int width, int height, std::vector<std::string> options = {}, std::string limit = {});
    ~OwnXServer();
    bool ready() const { return m_ready; }
    const std::string& display() const { return m_display; }  // ":N"
    // Whether it is still there (it has not crashed).
    bool running() { return m_server && !m_server->exitCode(std::chrono::milliseconds(0)); }
    // SIGSTOP makes it hang, SIGCONT brings it back.
    void signal(int number) { m_server->kill(number); }

private:
    std::string m_display;
    std::unique_ptr<LaunchedProgram> m_server;
    bool m_ready = false;
};

// weston, with a runtime directory of its own for its socket.
class OwnWeston {
public:
    enum class Output {
        XWindow,   // its X11 backend: a window on the test's X display, with a seat for X's input
        Headless,  // nothing to see, and no seat: as a kiosk with no keyboard or pointer
    };
    // `width` x `height` in logical pixels, at a whole `scale` (weston's x11
    // backend shows its output at that many times the size); its output
    // window on `xDisplay`, or the test's DISPLAY.
    OwnWeston(Output output, int width, int height, int scale = 1, const std::string& xDisplay = {});
    ~OwnWeston();
    bool ready() const { return m_ready; }
    const std::string& socket() const { return m_socket; }
    const std::string& runtimeDirectory() const { return m_runtimeDirectory; }
    // Its output window's title on the X display (Output::XWindow).
    static constexpr const char* outputTitle = "Weston Compositor - screen0";
    // Whether it is still there (it has not crashed).
    bool running() { return m_server && !m_server->exitCode(std::chrono::milliseconds(0)); }
    // SIGSTOP makes it hang, SIGCONT brings it back, SIGKILL ends it at once.
    void signal(int number) { m_server->kill(number); }
    // A connection to it, made as a compositor makes one for a client it
    // starts (WAYLAND_SOCKET); -1 where it cannot be made.
    int connect() const;

private:
    std::string m_runtimeDirectory, m_socket;
    std::unique_ptr<LaunchedProgram> m_server;
    bool m_ready = false;
};

// sway, wlroots' compositor, headless, with an output HEADLESS-1 of
// `width` x `height` of its own pixels at `scale`, where windows open, and
// to its right HEADLESS-2, of 1000 x 800 at scale 1. The program's windows
// float (not tiled over an output). It refuses to run as root: there it
// runs as nobody, in a runtime directory of theirs.
class OwnSway {
public:
    OwnSway(int width, int height, double scale);
    ~OwnSway();
    bool ready() const { return m_ready; }
    const std::string& socket() const { return m_socket; }
    const std::string& runtimeDirectory() const { return m_runtimeDirectory; }
    // A command of sway's (swaymsg's words): whether sway carried it out.
    bool command(const std::string& command);
    // Whether it is still there (it has not crashed).
    bool running() { return m_server && !m_server->exitCode(std::chrono::milliseconds(0)); }
    // An output's picture, as grim takes it; none where grim fails.
    std::optional<Image> picture(const std::string& output = "HEADLESS-1");

private:
    std::string m_runtimeDirectory, m_socket;
    std::unique_ptr<LaunchedProgram> m_server;
    bool m_ready = false;
};

}  // namespace e2e
