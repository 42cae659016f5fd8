// The Linux program where the X server or another client is unkind: a server
// that takes the connection and never answers, one that stops under it, one
// that refuses it, a window destroyed by someone else, and a close signal
// while the program's failure box waits for its answer.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "display_servers.h"
#include "offscreen_scene.h"
#include "pictures.h"
#include "window_checks.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

Launch program(const std::string& display, std::vector<std::string> more = {}) {
    more.push_back("DISPLAY=" + display);
    return {.command = {VORLAN_PROGRAM}, .extraEnvironment = more};
}

int lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

// An X display over TCP on loopback whose server takes every connection and
// never says a word: a stopped server, a tunnel whose far end is gone.
class SilentXServer {
public:
    SilentXServer() {
        for (int number = 600 + getpid() % 300; number < 1000 && m_display.empty(); ++number) {
            m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_port = htons(std::uint16_t(6000 + number));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && listen(m_socket, 8) == 0)
                m_display = "127.0.0.1:" + std::to_string(number);
            else
                close(m_socket);
        }
    }
    ~SilentXServer() {
        if (!m_display.empty()) close(m_socket);
    }
    const std::string& display() const { return m_display; }

private:
    int m_socket = -1;
    std::string m_display;
};

TEST(AnXServerThatNeverAnswers, IsGivenUpOnInOneLineWithOne) {
    SilentXServer server;
    ASSERT_FALSE(server.display().empty());
    LaunchedProgram launched(program(server.display()));
    const auto code = launched.exitCode(6s);
    ASSERT_TRUE(code) << "still waiting after 6 s";
    EXPECT_EQ(*code, 1);
    const std::string said = launched.errors();
    EXPECT_EQ(said, "vorlan: cannot open a window: no display available (no display server answers at DISPLAY=" +
                        server.display() + ")\n");
}

TEST(AnXServerThatNeverAnswers, CloseSignalDuringTheWaitEndsItWithZeroAtOnce) {
    SilentXServer server;
    ASSERT_FALSE(server.display().empty());
    LaunchedProgram launched(program(server.display()));
    std::this_thread::sleep_for(500ms);  // well into the wait
    ASSERT_FALSE(launched.exitCode(0ms)) << launched.errors();
    launched.kill(SIGTERM);
    EXPECT_EQ(launched.exitCode(500ms), 0) << launched.errors();
    EXPECT_EQ(launched.errors(), "");
}

// Stopped under a running program, the server answers nothing, and the
// program, asked to close, waits on it in vain: a close signal ends it all
// the same, within two seconds and with the close's 0.
TEST(AnXServerThatStops, CloseSignalEndsTheProgramWithinTwoSeconds) {
    OwnXServer server(24, 1024, 768);
    ASSERT_TRUE(server.ready());
    XDesktop desktop(server.display().c_str());
    ASSERT_TRUE(desktop.open());
    LaunchedProgram launched(program(server.display()));
    ASSERT_NE(windowShowingTheScene(desktop), 0u) << launched.errors();
    server.signal(SIGSTOP);
    launched.kill(SIGTERM);
    const auto code = launched.exitCode(2s);
    server.signal(SIGCONT);
    EXPECT_EQ(code, 0) << launched.errors();
}

// An Xauthority file of one cookie for any display on any host, which
// the server reads as its own too.
std::string writeCookie(const std::string& path, const std::string& cookie) {
    std::ofstream file(path, std::ios::binary);
    const auto counted = [&](const std::string& bytes) {
        file.put(char(bytes.size() >> 8)).put(char(bytes.size() & 0xFF)) << bytes;
    };
    file.put(char(0xFF)).put(char(0xFF));  // FamilyWild
    counted("");                           // its address
    counted("");                           // its display number
    counted("MIT-MAGIC-COOKIE-1");
    counted(cookie);
    return path;
}

// A server that answers no says why, in one line of the program's own that
// carries the server's reason: no Xlib lines, and not "nobody answers".
TEST(AnXServerThatRefuses, SaysWhyInOneLine) {
    const std::string directory = std::filesystem::temp_directory_path() / ("vorlan-auth-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    const std::string good = writeCookie(directory + "/good", std::string(16, 'g'));
    const std::string wrong = writeCookie(directory + "/wrong", std::string(16, 'w'));
    OwnXServer server(24, 640, 480, {"-auth", good});
    ASSERT_TRUE(server.ready());
    const std::string& display = server.display();
    const struct {
        const char* what;
        std::string display, xauthority, said;
    } cases[] = {
        {"no cookie", display, directory + "/none",
         "the X server at DISPLAY=" + display + " refuses the connection: Authorization required, but no "
                                                "authorization protocol specified"},
        {"a wrong cookie", display, wrong,
         "the X server at DISPLAY=" + display + " refuses the connection: Invalid MIT-MAGIC-COOKIE-1 key"},
        {"a screen it does not have", display + ".5", good,
         "the X server at DISPLAY=" + display + ".5 has no screen 5 (it has 1 screen)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LaunchedProgram launched(program(c.display, {"XAUTHORITY=" + c.xauthority}));
        EXPECT_EQ(launched.exitCode(5s), 1);
        const std::string said = launched.errors();
        EXPECT_EQ(said, "vorlan: cannot open a window: no display available (" + c.said + ")\n");
    }
    LaunchedProgram allowed(program(display, {"XAUTHORITY=" + good}));
    EXPECT_FALSE(allowed.exitCode(1500ms)) << "the right cookie opens the window: " << allowed.errors();
    allowed.kill(SIGTERM);
    EXPECT_EQ(allowed.exitCode(2s), 0) << allowed.errors();
    std::filesystem::remove_all(directory);
}

// Another client (a taskbar, xdotool windowclose) destroys the window around
// the window manager: the program takes it as closed, says nothing, exits 0.
TEST(AWindowDestroyedByAnotherClient, IsAClose) {
    OwnXServer server(24, 1024, 768);
    ASSERT_TRUE(server.ready());
    XDesktop desktop(server.display().c_str());
    ASSERT_TRUE(desktop.open());
    LaunchedProgram launched(program(server.display()));
    const XWindow window = windowShowingTheScene(desktop);
    ASSERT_NE(window, 0u) << launched.errors();
    desktop.destroy(window);
    EXPECT_EQ(launched.exitCode(2s), 0);
    EXPECT_EQ(launched.errors(), "");
}

// On a 30-bit screen the one way to present is an SDL renderer, whose
// textures have a largest size: a window briefly larger than that can show
// nothing, and the program says why, once. Brought back to a size that fits,
// it shows the scene again: every way is tried anew at a new size.
TEST(AWindowTooLargeToPresent, ShowsTheSceneAgainOnceItFits) {
    OwnXServer server(30, 1024, 768);
    ASSERT_TRUE(server.ready());
    XDesktop desktop(server.display().c_str());
    ASSERT_TRUE(desktop.open());
    LaunchedProgram launched(program(server.display(), {thirdPartyLeaksIgnored}));
    XWindow window = windowShowingTheScene(desktop);
    ASSERT_NE(window, 0u) << launched.errors();
    desktop.resize(window, 17000, 13000);  // beyond the 16384 of Mesa's software GL
    std::string said;
    ASSERT_TRUE(waitFor([&] { return !(said += launched.errors()).empty(); }, 5s)) << "the loss is said";
    desktop.resize(window, 880, 400);  // wholly on the 1024-wide screen, to be read back
    const Image drawn = [] {
        OffscreenScene offscreen;
        offscreen.resizeClient(880, 400);
        offscreen.drawFrame();
        return offscreen.presented();
    }();
    // Found anew: SDL makes the window again as it gives it a new renderer.
    std::optional<Image> seen;
    waitFor([&] {
        window = desktop.find(title);
        seen = window ? desktop.pixels(window) : std::nullopt;
        return seen && seen->width == 880 && seen->height == 400 && sameColoursWithin(*seen, drawn, 1, "");
    }, 5s, 50ms);
    ASSERT_TRUE(seen) << launched.errors();
    EXPECT_TRUE(sameColoursWithin(*seen, drawn, 1, "too-large-then-back"));
    launched.kill(SIGTERM);
    EXPECT_EQ(launched.exitCode(2s), 0);
    said += launched.errors();
    EXPECT_EQ(said.rfind("vorlan: cannot present to the window: ", 0), 0u) << said;
    EXPECT_EQ(said.find("nothing"), std::string::npos) << "the failed way's own reason: " << said;
    EXPECT_EQ(lines(said), 1) << said;
}

// The box that says why the program cannot start waits for its answer; a
// close signal meanwhile (a logout, a kill) ends the program at once, with
// the failure's 1.
TEST(AFailureBox, CloseSignalEndsTheProgramWithItsFailure) {
    OwnXServer server(8, 1024, 768);  // a palette: nothing to present through, so the box
    ASSERT_TRUE(server.ready());
    XDesktop desktop(server.display().c_str());
    ASSERT_TRUE(desktop.open());
    LaunchedProgram launched(program(server.display()));
    ASSERT_TRUE(waitFor([&] { return desktop.findShown(title) != 0; }, 5s)) << launched.errors();
    launched.kill(SIGTERM);
    EXPECT_EQ(launched.exitCode(500ms), 1);
    EXPECT_EQ(lines(launched.errors()), 1);
}

}  // namespace
