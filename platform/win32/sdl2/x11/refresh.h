// The refresh rate of the X screen a window is on, from RandR, followed as
// the display changes mode while the program runs.
#pragma once

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace win32::x11 {

// A mode's refresh rate in hertz, rounded, from its timings: 0 where they
// give none (Xvfb's modes have no clock).
int refreshRateOf(unsigned long dotClock, unsigned hTotal, unsigned vTotal, bool interlaced, bool doubleScan);

// NOTE: SDL 2.26 reads the modes once, so a display switched to 144 Hz kept
// the old pace. This asks RandR anew whenever a screen, CRTC or output
// changes, on a connection of its own, since SDL's has its own event mask
// on the root window.
class RefreshRate {
public:
    // Listens to the changes of the display `sdl` is connected to; nothing
    // where the server has no RandR.
    explicit RefreshRate(Display* sdl);
    ~RefreshRate();
    RefreshRate(const RefreshRate&) = delete;
    RefreshRate& operator=(const RefreshRate&) = delete;
    // Whether RandR tells the rates: where it does, nothing else is asked
    // (SDL 2.26, asked for a window's mode on a screen with no output lit,
    // asks RandR for CRTC 0 and dies of the error).
    bool knowsRates() const { return m_eventBase >= 0; }
    // The rate of the CRTC that shows the point (x, y) of the root window,
    // or of the first one lit; 0 where RandR tells none.
    int at(int x, int y);
    // Its connection, for whoever polls the display's (-1 where there is
    // none), and what that poll heard on it: only then is it read.
    int descriptor() const;
    void heard() { m_heard = true; }

private:
    void readChanges();

    Display* m_display = nullptr;  // ours
    int m_eventBase = -1;  // none: no RandR
    bool m_stale = true;
    bool m_heard = false;
    int m_x = 0, m_y = 0;
    int m_hz = 0;
};

}  // namespace win32::x11
