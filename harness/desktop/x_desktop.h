// The X server as the person at the desk sees it: windows found by title,
// looked at through their pixels, resized, minimised, restored and closed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "image.h"

// Xlib's own types, without its macros (None, Bool, Status) in every test.
typedef struct _XDisplay Display;
typedef unsigned long XWindow;

namespace e2e {

class XDesktop {
public:
    // The display named, or the one in DISPLAY.
    explicit XDesktop(const char* displayName = nullptr);
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;
    bool open() const { return m_display != nullptr; }
    // Closed once the server has let the connection go, so that its client
    // slot is free for the next client as this returns.
    void leave();

    // The window whose _NET_WM_NAME (or, failing that, WM_NAME) is exactly
    // `name`, or 0.
    XWindow find(const std::string& name);
    // The same, among the windows on screen (viewable) only: a message box
    // beside a hidden window of the same title, say.
    XWindow findShown(const std::string& name);
    // The window that has the keyboard's focus (a dialog that took it), or 0.
    XWindow focused();
    std::pair<int, int> size(XWindow window);
    // WM_NAME in UTF-8, as window managers that read only it decode it.
    std::string legacyTitle(XWindow window);
    // The width and height of the first picture in _NET_WM_ICON; 0 x 0 for none.
    std::pair<int, int> iconSize(XWindow window);
    // WM_CLASS's class, which desktop entries name as StartupWMClass.
    std::string windowClass(XWindow window);
    bool viewable(XWindow window);
    // Minimised by the window manager (WM_STATE is IconicState): shown, as
    // a window started minimised is, not merely made.
    bool iconic(XWindow window);
    // What the window shows, child windows included, as 0x00RRGGBB whatever
    // the screen's depth; none while it is not viewable.
    std::optional<Image> pixels(XWindow window);
    std::optional<std::uint32_t> pixelAt(XWindow window, int x, int y);

    void resize(XWindow window, int width, int height);
    void minimize(XWindow window);
    void restore(XWindow window);
    // What a window manager's close button sends.
    void close(XWindow window);
    // The window destroyed from here, as a taskbar or xdotool windowclose
    // may, going around the window manager and its owner.
    void destroy(XWindow window);
    // A key pressed and released on the keyboard, the window raised and
    // focused first: `key` is an X keysym name ("Return").
    void pressKey(XWindow window, const char* key);
    // The pointer's first button pressed and let go at (x, y) of the window
    // (twice, a double click), and dragged from one point to another, as
    // the mouse would: through XTest, in steps. Each begins with the pointer
    // coming into the window from beside it, which the screen needs room
    // for: a compositor nested in the window (weston's X11 output) takes
    // the pointer's place as it enters, and counts its motion from there.
    void click(XWindow window, int x, int y, int times = 1);
    void drag(XWindow window, int fromX, int fromY, int toX, int toY);
    // The pointer moved along from one point of the window to another, as
    // a hand moves the mouse without leaving it, and clicked there.
    void slideAndClick(XWindow window, int fromX, int fromY, int toX, int toY);
    // The pointer brought to (x, y) of the window, and left there.
    void point(XWindow window, int x, int y);
    // Another window over this one, shown and taken away again: X keeps
    // nothing of what it hid, so the program has to show its picture anew.
    void coverAndUncover(XWindow window);

    // The screen's first output shown in a new mode of its present size whose
    // timings make `hz` a second, as a monitor switched to another rate
    // (Xvfb's own modes have no clock); false where RandR refuses.
    bool showModeOfRate(int hz);
    // The screen saver's idle time in seconds (0: never), as a desktop's
    // settings or `xset s` set it; and whether it is on now.
    void setScreenSaverTimeout(int seconds);
    // The resource database programs read as they connect (the root
    // window's RESOURCE_MANAGER), as `xrdb` or a desktop's settings write it:
    // "Xft.dpi:\t192\n", say.
    void setResources(const std::string& resources);
    bool screenSaverOn();
    // Every CRTC turned off, as when the only monitor is unplugged.
    bool turnOutputsOff();
    // A visual of the screen's depth in shades of grey (StaticGray, as a
    // monochrome monitor shows), as SDL_VIDEO_X11_VISUALID takes it ("0x26");
    // empty for none.
    std::string greyVisual();

private:
    XWindow findBelow(XWindow parent, const std::string& name, bool shownOnly);
    std::string titleOf(XWindow window);
    void sendToRoot(XWindow window, const char* message, long source);
    std::optional<Image> grab(XWindow window, int x, int y, int width, int height);
    void movePointer(XWindow window, int x, int y);
    void pressButton(bool down);

    Display* m_display;
};

}  // namespace e2e
