#include "x11/refresh.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>
#include <utility>

namespace win32::x11 {

int refreshRateOf(unsigned long dotClock, unsigned hTotal, unsigned vTotal, bool interlaced, bool doubleScan) {
    if (dotClock == 0 || hTotal == 0 || vTotal == 0) return 0;
    double lines = double(vTotal);
    if (interlaced) lines /= 2;  // two fields make a frame: a field per refresh
    if (doubleScan) lines *= 2;  // each line scanned twice
    return int(std::lround(double(dotClock) / (double(hTotal) * lines)));
}

RefreshRate::RefreshRate(Display* sdl) {
    int errorBase = 0;
    m_display = sdl ? XOpenDisplay(DisplayString(sdl)) : nullptr;
    // NOTE: libXrandr 1.5.4 (Debian 13) keeps some memory for good when it
    // is asked about a server without RandR: the core protocol asks first.
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (!m_display || !XQueryExtension(m_display, "RANDR", &opcode, &firstEvent, &firstError) ||
        !XRRQueryExtension(m_display, &m_eventBase, &errorBase)) {
        m_eventBase = -1;
        return;
    }
    XRRSelectInput(m_display, DefaultRootWindow(m_display),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
}

RefreshRate::~RefreshRate() {
    if (m_display) XCloseDisplay(m_display);
}

int RefreshRate::descriptor() const { return m_eventBase >= 0 ? ConnectionNumber(m_display) : -1; }

// Any change RandR reported since the last look makes the rate be asked
// anew. The connection is read only where a poll heard it, or Xlib holds
// events read with a reply.
void RefreshRate::readChanges() {
    if (!std::exchange(m_heard, false) && XEventsQueued(m_display, QueuedAlready) == 0) return;
    while (XEventsQueued(m_display, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == m_eventBase + RRScreenChangeNotify || event.type == m_eventBase + RRNotify) m_stale = true;
    }
}

int RefreshRate::at(int x, int y) {
    if (m_eventBase < 0) return 0;
    readChanges();
    if (!m_stale && x == m_x && y == m_y) return m_hz;
    m_stale = false;
    m_x = x;
    m_y = y;
    m_hz = 0;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(m_display, DefaultRootWindow(m_display));
    if (!resources) return 0;
    int first = 0;
    for (int i = 0; i < resources->ncrtc && m_hz == 0; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(m_display, resources, resources->crtcs[i]);
        if (!crtc) continue;
        for (int m = 0; crtc->mode != None && m < resources->nmode; ++m) {
            const XRRModeInfo& mode = resources->modes[m];
            if (mode.id != crtc->mode) continue;
            const int hz = refreshRateOf(mode.dotClock, mode.hTotal, mode.vTotal, mode.modeFlags & RR_Interlace,
                                         mode.modeFlags & RR_DoubleScan);
            const bool shows = x >= crtc->x && y >= crtc->y && x < crtc->x + int(crtc->width) &&
                               y < crtc->y + int(crtc->height);
            if (shows) m_hz = hz;
            else if (first == 0) first = hz;
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    if (m_hz == 0) m_hz = first;
    return m_hz;
}

}  // namespace win32::x11
