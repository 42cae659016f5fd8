/*
 * Drives and watches an X desktop from outside, as a person and a window manager's tools would: it
 * looks windows up by title, reads their properties and pixels, and sends them requests and XTest
 * input. All of it goes over the one connection in m_display, which is null when no display could
 * be opened and again after leave(); the methods that talk to the server need it open. Windows may
 * vanish between two calls, so X errors are ignored and a failed query comes back as 0, an empty
 * value or false. Methods that change something end in XSync, which waits for the server but not
 * for the window manager or the program.
 */
#include "x_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/scrnsaver.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

namespace e2e {

namespace {

int ignoreErrors(Display*, XErrorEvent*) { return 0; }  // windows come and go under our feet

// One channel of an X pixel, whatever its width, scaled to 8 bits.
std::uint32_t channel(unsigned long pixel, unsigned long mask) {
    // Visuals that are not made of colour channels have empty masks. Without this the shift would
    // be by the full width of the type and the division by zero.
    if (mask == 0) return 0;
    const unsigned long value = (pixel & mask) >> std::countr_zero(mask);
    const unsigned long maximum = mask >> std::countr_zero(mask);
    // Half the maximum is added so that the division rounds to nearest. With the mask 0xF800 the
    // maximum is 31: a value of 31 gives 255, and 16 gives (4080 + 15) / 31 = 132.
    return std::uint32_t((value * 255 + maximum / 2) / maximum);
}

}  // namespace

XDesktop::XDesktop(const char* displayName) : m_display(XOpenDisplay(displayName)) {
    // The handler belongs to the whole process, not to this connection. Xlib's default one would
    // end the process at the first request for a window that has gone.
    if (m_display) XSetErrorHandler(ignoreErrors);
}

XDesktop::~XDesktop() {
    // Null after leave(), so the connection is not closed twice.
    if (m_display) XCloseDisplay(m_display);
}

// The server closes its end of a connection only as it lets the client go.
// Xlib's own close ends with a round trip, so the socket outlives it in a
// copy that tells the server, and then hears it close.
void XDesktop::leave() {
    if (!m_display) return;
    // Taken before XCloseDisplay, which closes the descriptor that Xlib owns.
    const int connection = ::dup(ConnectionNumber(m_display));
    // Emptying m_display makes a second leave() and the destructor do nothing.
    XCloseDisplay(std::exchange(m_display, nullptr));
    if (connection < 0) return;
    ::shutdown(connection, SHUT_WR);
    char unread[4096];
    // Waits without a time limit. Whatever still arrives is thrown away; a read of 0 is the
    // server's close. Both descriptors share their status flags, so a read may answer EAGAIN if
    // Xlib made the socket non-blocking: that and EINTR only go round again.
    for (pollfd wait = {connection, POLLIN, 0}; ::poll(&wait, 1, -1) >= 0 || errno == EINTR;) {
        const ssize_t n = ::read(connection, unread, sizeof(unread));
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
    }
    ::close(connection);
}

// The first match from the root window down, mapped or not; 0 if there is none.
XWindow XDesktop::find(const std::string& name) { return findBelow(DefaultRootWindow(m_display), name, false); }

XWindow XDesktop::findShown(const std::string& name) { return findBelow(DefaultRootWindow(m_display), name, true); }

XWindow XDesktop::focused() {
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(m_display, &focus, &revertTo);
    // PointerRoot is a mode rather than a window, so it is answered as no focus, like None, which
    // is 0 already.
    return focus == PointerRoot ? 0 : focus;
}

std::pair<int, int> XDesktop::size(XWindow window) {
    XWindowAttributes attributes = {};
    // No X window is 0 wide, so {0, 0} can only mean that the window is gone; pixels() relies on
    // this.
    if (!XGetWindowAttributes(m_display, window, &attributes)) return {0, 0};
    return {attributes.width, attributes.height};
}

// Reads WM_NAME alone, where titleOf() prefers _NET_WM_NAME, and converts it from its own encoding
// to UTF-8.
std::string XDesktop::legacyTitle(XWindow window) {
    XTextProperty property = {};
    if (!XGetWMName(m_display, window, &property) || !property.value) return {};
    char** list = nullptr;
    int count = 0;
    std::string text;
    // A positive result counts characters that could not be converted, so a title that converts
    // only in part is answered as empty.
    if (Xutf8TextPropertyToTextList(m_display, &property, &list, &count) == Success && count > 0) text = list[0];
    if (list) XFreeStringList(list);
    XFree(property.value);
    return text;
}

std::string XDesktop::windowClass(XWindow window) {
    XClassHint hint = {};
    if (!XGetClassHint(m_display, window, &hint)) return {};
    std::string name = hint.res_class ? hint.res_class : "";
    // Xlib allocates both strings, so both are freed though only the class is used.
    XFree(hint.res_name);
    XFree(hint.res_class);
    return name;
}

bool XDesktop::viewable(XWindow window) {
    XWindowAttributes attributes = {};
    return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
}

bool XDesktop::iconic(XWindow window) {
    const Atom wmState = XInternAtom(m_display, "WM_STATE", False);
    Atom type;
    int format;
    unsigned long items, left;
    unsigned char* data = nullptr;
    // WM_STATE is the window manager's to set. On a window without it the call still succeeds but
    // gives no data, which counts as not minimised.
    if (XGetWindowProperty(m_display, window, wmState, 0, 2, False, wmState, &type, &format, &items, &left,
                           &data) != Success ||
        !data)
        return false;
    // Xlib hands over 32-bit items as longs, whatever a long's size.
    const bool minimised = format == 32 && items >= 1 && reinterpret_cast<long*>(data)[0] == IconicState;
    XFree(data);
    return minimised;
}

std::optional<Image> XDesktop::pixels(XWindow window) {
    const auto [width, height] = size(window);
    if (width == 0) return std::nullopt;
    return grab(window, 0, 0, width, height);
}

std::optional<std::uint32_t> XDesktop::pixelAt(XWindow window, int x, int y) {
    const auto image = grab(window, x, y, 1, 1);
    if (!image) return std::nullopt;
    return image->pixels[0];
}

std::optional<Image> XDesktop::grab(XWindow window, int x, int y, int width, int height) {
    XWindowAttributes attributes = {};
    // The server refuses to read an image from a window that is not viewable.
    if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    const Visual* visual = attributes.visual;
    Image image{width, height, {}};
    image.pixels.reserve(std::size_t(width) * std::size_t(height));
    // NOTE: in bands of rows, so that a server short of memory (the tests
    // run some under a limit) need not hold a large window's image at once.
    constexpr int bandRows = 64;
    for (int top = 0; top < height; top += bandRows) {
        // The last band takes what is left: 600 rows make nine bands of 64 and one of 24.
        const int rows = std::min(bandRows, height - top);
        XImage* band = XGetImage(m_display, window, x, y + top, unsigned(width), unsigned(rows), AllPlanes, ZPixmap);
        // The window went away or was hidden between bands: the rows already read are dropped
        // rather than returned as a short picture.
        if (!band) return std::nullopt;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < width; ++column) {
                // Packed as 0xRRGGBB whatever the screen's depth: on a 5-6-5 screen 0xFFE0 becomes
                // 0xFFFF00.
                const unsigned long pixel = XGetPixel(band, column, row);
                image.pixels.push_back(channel(pixel, visual->red_mask) << 16 |
                                       channel(pixel, visual->green_mask) << 8 | channel(pixel, visual->blue_mask));
            }
        XDestroyImage(band);
    }
    return image;
}

void XDesktop::resize(XWindow window, int width, int height) {
    XResizeWindow(m_display, window, unsigned(width), unsigned(height));
    // Under a window manager the resize is a request that it may carry out later or alter, so the
    // new size need not be there on return.
    XSync(m_display, False);
}

void XDesktop::minimize(XWindow window) {
    // Sent as a message to the window manager; without one nothing is minimised.
    XIconifyWindow(m_display, window, DefaultScreen(m_display));
    XSync(m_display, False);
}

void XDesktop::restore(XWindow window) {
    sendToRoot(window, "_NET_ACTIVE_WINDOW", 2);  // as a pager or taskbar asks
    // Mapping is also how a client itself leaves the iconic state, for a window manager that does
    // not heed the message.
    XMapRaised(m_display, window);
    XSync(m_display, False);
}

// Asks the program to close its window, as the title bar's button does; the program decides what
// follows. destroy() does not ask.
void XDesktop::close(XWindow window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the event goes to the client that created the window.
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XSync(m_display, False);
}

std::pair<int, int> XDesktop::iconSize(XWindow window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::pair<int, int> size{0, 0};
    // The property starts with the first icon's width and height, its pixels following. Asking for
    // two items reads the size alone; without an icon the size stays {0, 0}.
    if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_ICON", False), 0, 2, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        format == 32 && count == 2) {
        const auto* cardinals = reinterpret_cast<const unsigned long*>(data);  // 32-bit items come as longs
        size = {int(cardinals[0]), int(cardinals[1])};
    }
    if (data) XFree(data);
    return size;
}

bool XDesktop::showModeOfRate(int hz) {
    const Window root = DefaultRootWindow(m_display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(m_display, root);
    if (!resources || resources->noutput == 0 || resources->ncrtc == 0) return false;
    // The new mode keeps the screen's present size, so only the rate changes.
    const int width = DisplayWidth(m_display, DefaultScreen(m_display));
    const int height = DisplayHeight(m_display, DefaultScreen(m_display));
    // A monitor's usual blanking, and the clock that makes the rate.
    const unsigned hTotal = unsigned(width) * 5 / 4, vTotal = unsigned(height) * 11 / 10;
    const std::string name = "vorlan-test-" + std::to_string(hz);
    XRRModeInfo mode = {};
    mode.width = unsigned(width);
    mode.height = unsigned(height);
    mode.hSyncStart = mode.width + 24;
    mode.hSyncEnd = mode.hSyncStart + 104;
    mode.hTotal = hTotal;
    mode.vSyncStart = mode.height + 3;
    mode.vSyncEnd = mode.vSyncStart + 4;
    mode.vTotal = vTotal;
    // Pixels per second, blanking included: 1920 x 1080 at 50 Hz has totals of 2400 x 1188, so
    // 142,560,000.
    mode.dotClock = static_cast<unsigned long>(hz) * hTotal * vTotal;
    mode.name = const_cast<char*>(name.c_str());
    mode.nameLength = unsigned(name.size());
    const RRMode id = XRRCreateMode(m_display, root, &mode);
    RROutput output = resources->outputs[0];
    // A CRTC can drive an output only in a mode that the output lists, so this comes before the
    // configuration.
    XRRAddOutputMode(m_display, output, id);
    const Status set = XRRSetCrtcConfig(m_display, resources, resources->crtcs[0], CurrentTime, 0, 0, id,
                                        RR_Rotate_0, &output, 1);
    XRRFreeScreenResources(resources);
    XSync(m_display, False);
    return set == RRSetConfigSuccess;
}

bool XDesktop::turnOutputsOff() {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(m_display, DefaultRootWindow(m_display));
    if (!resources) return false;
    bool off = true;
    // The call stands to the left of &&, so the remaining CRTCs are still turned off after one has
    // failed. A CRTC with no mode and no outputs is disabled.
    for (int i = 0; i < resources->ncrtc; ++i)
        off = XRRSetCrtcConfig(m_display, resources, resources->crtcs[i], CurrentTime, 0, 0, None, RR_Rotate_0,
                               nullptr, 0) == RRSetConfigSuccess && off;
    XRRFreeScreenResources(resources);
    XSync(m_display, False);
    return off;
}

// Replaces the whole resource string. Xlib reads it as a display is opened, so it has to be set
// before the program that should see it starts.
void XDesktop::setResources(const std::string& resources) {
    XChangeProperty(m_display, DefaultRootWindow(m_display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), int(resources.size()));
    XSync(m_display, False);
}

void XDesktop::setScreenSaverTimeout(int seconds) {
    // A timeout of 0 turns the screen saver off, and -1 restores the server's default.
    XSetScreenSaver(m_display, seconds, 0, DontPreferBlanking, AllowExposures);
    XSync(m_display, False);
}

bool XDesktop::screenSaverOn() {
    XScreenSaverInfo info = {};
    return XScreenSaverQueryInfo(m_display, DefaultRootWindow(m_display), &info) && info.state == ScreenSaverOn;
}

// The id, in hexadecimal, of the first StaticGray visual at the default depth; empty where the
// screen has none.
std::string XDesktop::greyVisual() {
    XVisualInfo wanted = {};
    wanted.screen = DefaultScreen(m_display);
    wanted.depth = DefaultDepth(m_display, wanted.screen);
    wanted.c_class = StaticGray;
    int count = 0;
    XVisualInfo* found =
        XGetVisualInfo(m_display, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &count);
    if (!found) return {};
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", found->visualid);
    XFree(found);
    return id;
}

void XDesktop::destroy(XWindow window) {
    XDestroyWindow(m_display, window);
    XSync(m_display, False);
}

// Takes a keysym's name, such as "Escape". Only the key itself is pressed, with no modifier: a
// name that needs Shift gives the unshifted key.
void XDesktop::pressKey(XWindow window, const char* key) {
    // The server refuses the focus to a window that is not viewable, so it is mapped first.
    XMapRaised(m_display, window);
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    XSync(m_display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // for the focus to arrive first
    // NOTE: through XTest, as the keyboard's own: programs may ignore keys
    // sent with XSendEvent.
    const KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(key));
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    XSync(m_display, False);
}

namespace {

// Long enough for a compositor nested in the window to take each step as a
// step of its own: a motion, a press, a release.
constexpr std::chrono::milliseconds pointerStep{60};

}  // namespace

void XDesktop::movePointer(XWindow window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window child;
    // XTest moves the pointer in root coordinates, and the -1 below keeps it on its current
    // screen.
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(m_display, -1, rootX, rootY, CurrentTime);
    XSync(m_display, False);
    std::this_thread::sleep_for(pointerStep);
}

// Button 1 stays down until a call with false, which is what lets drag() move in between.
void XDesktop::pressButton(bool down) {
    XTestFakeButtonEvent(m_display, 1, down ? True : False, CurrentTime);
    XSync(m_display, False);
    std::this_thread::sleep_for(pointerStep);
}

void XDesktop::point(XWindow window, int x, int y) {
    const auto [width, height] = size(window);
    // Starts just outside the right edge, at (801, 300) for 800 x 600, so that the window sees the
    // pointer enter even if it was already inside.
    movePointer(window, width + 1, height / 2);
    movePointer(window, x, y);
}

void XDesktop::click(XWindow window, int x, int y, int times) {
    point(window, x, y);
    for (int i = 0; i < times; ++i) {
        // Each half waits a pointerStep, so two clicks have their presses some 120 ms apart.
        pressButton(true);
        pressButton(false);
    }
}

namespace {

constexpr int stepsOfAMove = 8;

}  // namespace

void XDesktop::drag(XWindow window, int fromX, int fromY, int toX, int toY) {
    point(window, fromX, fromY);
    pressButton(true);
    // Begins at 1, since point() has already reached the start. Multiplying before dividing lands
    // the last step exactly on the target: 100 to 180 goes 110, 120 and on to 180.
    for (int step = 1; step <= stepsOfAMove; ++step)
        movePointer(window, fromX + (toX - fromX) * step / stepsOfAMove, fromY + (toY - fromY) * step / stepsOfAMove);
    pressButton(false);
}

void XDesktop::slideAndClick(XWindow window, int fromX, int fromY, int toX, int toY) {
    // Begins at 0 and does not leave the window first, unlike drag(); the button is pressed only
    // at the end of the way.
    for (int step = 0; step <= stepsOfAMove; ++step)
        movePointer(window, fromX + (toX - fromX) * step / stepsOfAMove, fromY + (toY - fromY) * step / stepsOfAMove);
    pressButton(true);
    pressButton(false);
}

void XDesktop::coverAndUncover(XWindow window) {
    const auto [width, height] = size(window);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    // Override-redirect: the window manager neither moves nor frames it.
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(m_display, DefaultScreen(m_display));
    const Window cover = XCreateWindow(m_display, DefaultRootWindow(m_display), x, y, unsigned(width),
                                       unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(m_display, cover);
    XSync(m_display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The cover has had time to be drawn by now; its removal uncovers the window, which may then
    // have to paint itself again.
    XDestroyWindow(m_display, cover);
    XSync(m_display, False);
}

XWindow XDesktop::findBelow(XWindow parent, const std::string& name, bool shownOnly) {
    // A hidden window of the right name does not end a search for shown ones: its children are
    // still looked through.
    if (titleOf(parent) == name && (!shownOnly || viewable(parent))) return parent;
    Window root, parentOfParent, *children = nullptr;
    unsigned count = 0;
    // A window that went away during the walk counts as no match, and the caller goes on to its
    // siblings.
    if (!XQueryTree(m_display, parent, &root, &parentOfParent, &children, &count)) return 0;
    XWindow found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = findBelow(children[i], name, shownOnly);
    if (children) XFree(children);
    return found;
}

std::string XDesktop::titleOf(XWindow window) {
    Atom type;
    int format;
    unsigned long items, left;
    unsigned char* data = nullptr;
    std::string text;
    // The length counts 32-bit units, so at most 4096 bytes of the title are read.
    if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(m_display, "UTF8_STRING", False), &type, &format, &items, &left,
                           &data) == Success &&
        data) {
        text.assign(reinterpret_cast<char*>(data), items);
        XFree(data);
        return text;
    }
    char* legacy = nullptr;
    // For windows that set only the older WM_NAME; its bytes are taken as they are, without
    // conversion.
    if (XFetchName(m_display, window, &legacy) && legacy) {
        text = legacy;
        XFree(legacy);
    }
    return text;
}

void XDesktop::sendToRoot(XWindow window, const char* message, long source) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, message, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = source;
    event.xclient.data.l[1] = CurrentTime;
    // These masks deliver the event to the window manager, which listens for them on the root
    // window. Nothing is synchronised here; restore() does that afterwards.
    XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

}  // namespace e2e
