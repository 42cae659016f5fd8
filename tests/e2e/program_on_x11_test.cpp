// The real program on a real X server with a window manager: found by its
// title, looked at through its pixels, resized, minimised, restored and closed
// as a person would.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pictures.h"
#include "scene_geometry.h"

// Last: Xlib defines None, Bool and Status as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

using namespace scene_geometry;
using Clock = std::chrono::steady_clock;
constexpr const char* title = "Vorlan - \xC4\x8C" "uvanje proporcija";

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

// How a launcher may start the program.
struct Launch {
    std::vector<std::string> environment = {};  // empty: the test's own
    bool closedStandardStreams = false;    // started with 0<&- >&- 2>&-
    bool terminationBlocked = false;       // SIGTERM blocked in the mask it inherits
};

// The program as a child process, its standard error captured.
class Program {
public:
    explicit Program(Launch launch = {}) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (launch.closedStandardStreams) {
            for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
                posix_spawn_file_actions_addclose(&actions, fd);
        } else {
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
        }
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        if (launch.terminationBlocked) {
            sigset_t blocked;
            sigemptyset(&blocked);
            sigaddset(&blocked, SIGTERM);
            posix_spawnattr_setsigmask(&attributes, &blocked);
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        }
        std::vector<char*> envp;
        if (launch.environment.empty())
            for (char** e = environ; *e; ++e) envp.push_back(*e);
        else
            for (std::string& e : m_environment = std::move(launch.environment)) envp.push_back(e.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(VORLAN_PROGRAM), nullptr};
        if (posix_spawn(&m_pid, VORLAN_PROGRAM, &actions, &attributes, argv, envp.data()) != 0) m_pid = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        m_stderr = pipeFds[0];
    }
    ~Program() {
        if (m_pid > 0 && !m_exitCode) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_stderr >= 0) close(m_stderr);
    }
    pid_t pid() const { return m_pid; }

    // The exit code, if the program ends within the timeout.
    std::optional<int> exitCode(std::chrono::milliseconds timeout) {
        waitFor([&] {
            int status = 0;
            if (!m_exitCode && waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_exitCode.has_value();
        }, timeout);
        return m_exitCode;
    }
    std::string errors() {
        std::string text;
        char buffer[512];
        ssize_t n;
        while ((n = read(m_stderr, buffer, sizeof(buffer))) > 0) text.append(buffer, std::size_t(n));
        return text;
    }

private:
    pid_t m_pid = -1;
    int m_stderr = -1;
    std::optional<int> m_exitCode;
    std::vector<std::string> m_environment;
};

int ignoreErrors(Display*, XErrorEvent*) { return 0; }  // windows come and go under our feet

// The X server as the person at the desk sees it.
class Desktop {
public:
    Desktop() : m_display(XOpenDisplay(nullptr)) {
        if (m_display) XSetErrorHandler(ignoreErrors);
    }
    ~Desktop() {
        if (m_display) XCloseDisplay(m_display);
    }
    bool open() const { return m_display != nullptr; }

    // The window whose _NET_WM_NAME is exactly `name`, or 0.
    Window find(const std::string& name) { return findBelow(DefaultRootWindow(m_display), name); }

    std::pair<int, int> clientSize(Window window) {
        XWindowAttributes attributes = {};
        if (!XGetWindowAttributes(m_display, window, &attributes)) return {0, 0};
        return {attributes.width, attributes.height};
    }
    bool viewable(Window window) {
        XWindowAttributes attributes = {};
        return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
    }
    std::optional<Image> pixels(Window window) {
        const auto [width, height] = clientSize(window);
        if (width == 0 || !viewable(window)) return std::nullopt;
        XImage* shot = XGetImage(m_display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!shot) return std::nullopt;
        Image image{width, height, {}};
        image.pixels.reserve(std::size_t(width) * std::size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) image.pixels.push_back(std::uint32_t(XGetPixel(shot, x, y)) & 0xFFFFFF);
        XDestroyImage(shot);
        return image;
    }
    // One pixel, cheaply: for watching the first frame arrive.
    std::optional<std::uint32_t> pixelAt(Window window, int x, int y) {
        if (!viewable(window)) return std::nullopt;
        XImage* shot = XGetImage(m_display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!shot) return std::nullopt;
        const auto pixel = std::uint32_t(XGetPixel(shot, 0, 0)) & 0xFFFFFF;
        XDestroyImage(shot);
        return pixel;
    }
    void resize(Window window, int width, int height) {
        XResizeWindow(m_display, window, unsigned(width), unsigned(height));
        XSync(m_display, False);
    }
    void minimize(Window window) {
        XIconifyWindow(m_display, window, DefaultScreen(m_display));
        XSync(m_display, False);
    }
    void restore(Window window) {
        sendToRoot(window, "_NET_ACTIVE_WINDOW", 2);  // as a pager or taskbar asks
        XMapRaised(m_display, window);
        XSync(m_display, False);
    }
    // What a window manager's close button sends.
    void close(Window window) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XSync(m_display, False);
    }

private:
    Window findBelow(Window parent, const std::string& name) {
        if (titleOf(parent) == name) return parent;
        Window root, parentOfParent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, parent, &root, &parentOfParent, &children, &count)) return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i) found = findBelow(children[i], name);
        if (children) XFree(children);
        return found;
    }
    std::string titleOf(Window window) {
        Atom type;
        int format;
        unsigned long items, left;
        unsigned char* data = nullptr;
        std::string text;
        if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_NAME", False), 0, 1024, False,
                               XInternAtom(m_display, "UTF8_STRING", False), &type, &format, &items, &left,
                               &data) == Success &&
            data) {
            text.assign(reinterpret_cast<char*>(data), items);
            XFree(data);
        }
        return text;
    }
    void sendToRoot(Window window, const char* message, long source) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, message, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = source;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, DefaultRootWindow(m_display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }

    Display* m_display;
};

// The red outline shows in its place and with its proportions: its extents
// lie within a pixel of the geometry's for this client area.
::testing::AssertionResult showsTheScene(const Image& image) {
    if (image.at(5, 5) != pictures::yellow) return ::testing::AssertionFailure() << "no yellow background";
    const auto [along, across] = measure(image, isRedTint, 0);
    const auto [wantAlong, wantAcross] = expected(redOutline, View{image.width, image.height}, 0);
    const double misses[] = {along.low - wantAlong.low, along.high - wantAlong.high,
                             across.low - wantAcross.low, across.high - wantAcross.high};
    for (const double miss : misses)
        if (std::abs(miss) > 1.0)
            return ::testing::AssertionFailure()
                   << "the red outline is " << miss << " pixels off at " << image.width << " x " << image.height;
    return ::testing::AssertionSuccess();
}

class OnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || !desktop.open()) GTEST_SKIP() << "no X display to test on";
    }
    // The picture once it shows the scene at the client area's current size.
    std::optional<Image> sceneAt(Window window, int width, int height) {
        std::optional<Image> image;
        waitFor([&] {
            image = desktop.pixels(window);
            return image && image->width == width && image->height == height && showsTheScene(*image);
        }, std::chrono::seconds(3));
        if (image && !showsTheScene(*image))
            std::printf("picture: %s\n", pictures::save(*image, "on_x11_" + std::to_string(width)).c_str());
        return image;
    }

    Desktop desktop;
};

TEST_F(OnX11, WindowShowsTheSceneFollowsTheDesktopAndClosesWithZero) {
    const auto launched = Clock::now();
    Program program;
    ASSERT_GT(program.pid(), 0);
    Window window = 0;
    ASSERT_TRUE(waitFor([&] { return (window = desktop.find(title)) != 0; }, std::chrono::seconds(5)))
        << "no window titled " << title << "; the program said: " << program.errors();
    ASSERT_TRUE(waitFor([&] { return desktop.pixelAt(window, 5, 5) == pictures::yellow; },
                        std::chrono::seconds(5)));
    const auto firstFrame = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - launched);
    RecordProperty("launch_to_first_frame_ms", int(firstFrame.count()));
    std::printf("launch to first frame: %lld ms\n", static_cast<long long>(firstFrame.count()));

    EXPECT_EQ(desktop.clientSize(window), (std::pair{800, 600}));
    auto image = sceneAt(window, 800, 600);
    ASSERT_TRUE(image);
    EXPECT_TRUE(showsTheScene(*image));
    EXPECT_EQ(image->at(0, 300), pictures::black) << "X axis from the left edge";
    EXPECT_EQ(image->at(799, 300), pictures::black) << "to the right edge";
    EXPECT_EQ(image->at(400, 0), pictures::black) << "Y axis clipped at the top";
    EXPECT_EQ(image->at(400, 599), pictures::black) << "and at the bottom";

    for (const auto& [width, height] : {std::pair{400, 600}, {1000, 400}, {600, 600}}) {
        desktop.resize(window, width, height);
        image = sceneAt(window, width, height);
        ASSERT_TRUE(image) << width << " x " << height;
        EXPECT_TRUE(showsTheScene(*image));
    }

    desktop.minimize(window);
    EXPECT_TRUE(waitFor([&] { return !desktop.viewable(window); }, std::chrono::seconds(3))) << "minimised";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    desktop.restore(window);
    ASSERT_TRUE(waitFor([&] { return desktop.viewable(window); }, std::chrono::seconds(3))) << "restored";
    image = sceneAt(window, 600, 600);
    ASSERT_TRUE(image);
    EXPECT_TRUE(showsTheScene(*image)) << "after restoring";

    desktop.close(window);
    EXPECT_EQ(program.exitCode(std::chrono::seconds(1)), 0) << program.errors();
}

TEST_F(OnX11, TerminationSignalClosesTheWindowWithZero) {
    Program program;
    ASSERT_TRUE(waitFor([&] { return desktop.find(title) != 0; }, std::chrono::seconds(5)));
    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.exitCode(std::chrono::seconds(1)), 0) << program.errors();
}

// A standard stream closed at launch is reopened on /dev/null before the X
// connection is made, so that the connection cannot take its number.
TEST_F(OnX11, ClosedStandardStreamsAreNotTheDisplayConnection) {
    Program program({.closedStandardStreams = true});
    ASSERT_TRUE(waitFor([&] { return desktop.find(title) != 0; }, std::chrono::seconds(5)));
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        const std::string link = "/proc/" + std::to_string(program.pid()) + "/fd/" + std::to_string(fd);
        char target[256] = {};
        ASSERT_GT(readlink(link.c_str(), target, sizeof(target) - 1), 0) << link;
        EXPECT_STREQ(target, "/dev/null") << "fd " << fd;
    }
    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.exitCode(std::chrono::seconds(1)), 0);
}

// SIGTERM waiting for the program before it has a window, whether it comes in
// the first milliseconds or through a mask the launcher handed down.
TEST_F(OnX11, TerminationBeforeTheWindowExistsClosesItWithZero) {
    Program program({.terminationBlocked = true});
    ASSERT_GT(program.pid(), 0);
    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.exitCode(std::chrono::seconds(5)), 0) << program.errors();
}

// Whatever leads nowhere, the program says so in one line of its own and fails.
TEST(WithoutADisplay, ProgramSaysSoInOneLineAndFails) {
    const struct {
        const char* what;
        std::vector<std::string> environment;
    } cases[] = {
        {"no display named", {"PATH=/usr/bin:/bin", "HOME=/nonexistent"}},
        {"an X display nobody serves", {"PATH=/usr/bin:/bin", "DISPLAY=:4242"}},
        {"a Wayland socket without XDG_RUNTIME_DIR", {"PATH=/usr/bin:/bin", "WAYLAND_DISPLAY=wayland-42"}},
        {"both, and neither there",
         {"PATH=/usr/bin:/bin", "DISPLAY=:4242", "WAYLAND_DISPLAY=/nonexistent/wayland-42"}},
    };
    for (const auto& c : cases) {
        Program program({.environment = c.environment});
        const auto code = program.exitCode(std::chrono::seconds(5));
        ASSERT_TRUE(code) << c.what;
        EXPECT_EQ(*code, 1) << c.what;
        const std::string said = program.errors();
        EXPECT_EQ(said.rfind("vorlan: cannot open a window: no display", 0), 0u) << c.what << ": " << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.what << ", one line: " << said;
    }
}

}  // namespace
