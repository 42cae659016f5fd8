// The window's frame where the compositor draws none (it offers no
// xdg-decoration: weston, GNOME): a title bar with the title, buttons to
// minimise, maximise and close, and a border to move and resize the window
// by, drawn by the program in surfaces of its own beside SDL's.
//
// NOTE: in place of libdecor, whose plugin draws the title through Pango,
// Fontconfig and GLib: reading fonts and starting threads as the window
// opens, each a failure that said their own words or aborted the program.
// This frame reads nothing and starts nothing: its font is built in.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace win32::wayland {

class Decoration {
public:
    // The frame around a shown window; none where the compositor draws the
    // frames itself, and none, with nothing said, where it cannot be made:
    // the window is shown without one.
    static std::unique_ptr<Decoration> around(SDL_Window* window, const std::string& utf8Title);
    virtual ~Decoration() = default;

    // What the pointer did to the frame since the last turn, as SDL's pump
    // read it; the frame drawn again where the window changed. True where
    // the person asked for the window to be closed.
    virtual bool closeAsked() = 0;
    // Whether the frame is around the window's surface still: SDL makes the
    // window a new one as it gives it a renderer, and a frame left on the
    // old one is shown nowhere (and weston 14 aborts where it is moved).
    virtual bool around(SDL_Window* window) const = 0;
};

}  // namespace win32::wayland
