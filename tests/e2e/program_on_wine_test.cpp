// The Windows program, cross-built with mingw-w64: what kind of file it is,
// and how it runs under Wine, whose Direct3D 9 is a real one, on the same
// desktop as the Linux program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "display_servers.h"
#include "pictures.h"
#include "scene_geometry.h"
#include "shell_command.h"
#include "wine_client_area.h"
#include "window_checks.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

void needs(bool present, const std::string& what) { ::needs(present, what, "scripts/test builds and installs it"); }

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// objdump's description of the file's headers and imports, line by line.
std::vector<std::string> describe(const std::string& file) {
    std::vector<std::string> lines;
    FILE* pipe = popen((std::string(MINGW_OBJDUMP) + " -p '" + file + "'").c_str(), "r");
    if (!pipe) return lines;
    char line[1024];
    while (std::fgets(line, sizeof(line), pipe)) lines.emplace_back(line);
    pclose(pipe);
    return lines;
}

bool isCRuntime(const std::string& dll) {
    return dll == "msvcrt.dll" || dll == "ucrtbase.dll" || dll.rfind("api-ms-win-crt-", 0) == 0;
}

// Copied alone onto a bare Windows machine, it runs: 64-bit, a GUI program,
// and nothing to import but the system's own libraries (no D3DX
// redistributable, no MinGW runtime). It keeps the platform's protections
// and carries no build time.
TEST(WindowsProgram, IsA64BitGuiExecutableThatNeedsOnlyTheSystem) {
    needs(std::filesystem::exists(VORLAN_WINDOWS_PROGRAM), VORLAN_WINDOWS_PROGRAM);
    bool pe32Plus = false, gui = false, stamped = true;
    std::set<std::string> imports, characteristics;
    for (const std::string& line : describe(VORLAN_WINDOWS_PROGRAM)) {
        // The header's time stamp left out, so that builds of the same sources are the same file.
        if (line.find("Time/Date") == 0) stamped = line.find("1970") == std::string::npos;
        for (const char* flag : {"HIGH_ENTROPY_VA", "DYNAMIC_BASE", "NX_COMPAT"})
            if (line.find(flag) != std::string::npos) characteristics.insert(flag);
        if (line.find("Magic") == 0 && line.find("PE32+") != std::string::npos) pe32Plus = true;
        if (line.find("Subsystem") == 0 && line.find("(Windows GUI)") != std::string::npos) gui = true;
        if (const auto at = line.find("DLL Name: "); at != std::string::npos) {
            std::string dll = line.substr(at + 10);
            dll.erase(dll.find_last_not_of(" \r\n") + 1);
            imports.insert(lowercase(dll));
        }
    }
    EXPECT_TRUE(pe32Plus) << "a 64-bit executable";
    EXPECT_FALSE(stamped) << "no build time in the PE header";
    EXPECT_EQ(characteristics, (std::set<std::string>{"HIGH_ENTROPY_VA", "DYNAMIC_BASE", "NX_COMPAT"}))
        << "ASLR with high-entropy addresses, and no code run from data";
    EXPECT_TRUE(gui) << "the GUI subsystem: no console window";
    const std::set<std::string> system = {"d3d9.dll", "user32.dll", "kernel32.dll"};
    for (const std::string& dll : system) EXPECT_TRUE(imports.count(dll)) << "imports " << dll;
    for (const std::string& dll : imports)
        EXPECT_TRUE(system.count(dll) || isCRuntime(dll)) << "needs " << dll << ", which a bare Windows lacks";
}

class UnderWine : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || !desktop.open()) GTEST_SKIP() << "no X display to test on";
        needs(std::filesystem::exists(VORLAN_WINDOWS_PROGRAM), VORLAN_WINDOWS_PROGRAM);
        needs(std::filesystem::exists(VORLAN_WINDOWS_CLIENT_SIZE), VORLAN_WINDOWS_CLIENT_SIZE);
        needs(std::filesystem::exists(WINE), "wine");
    }
    // A prefix of the build tree's own (made by the wine_prefix test), and
    // Wine's notes kept out of the program's stderr.
    static Launch wine(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), WINE);
        return {.command = std::move(arguments),
                .extraEnvironment = {"WINEPREFIX=" WINE_PREFIX, "WINEDEBUG=-all",
                                     "WINEDLLOVERRIDES=mscoree=;mshtml="}};
    }
    static Launch program() { return wine({VORLAN_WINDOWS_PROGRAM}); }
    static std::pair<int, int> clientArea() {
        return clientAreaUnderWine(WINE, WINE_PREFIX, VORLAN_WINDOWS_CLIENT_SIZE);
    }
    // NOTE: a prefix's Wine session (its wineserver and desktop process)
    // keeps the screen it started on, and lays out later windows by that
    // screen's size: a test on a display of its own starts a session there,
    // and ends it for the tests after it.
    static void endWineSession() {
        const std::string wineserver = std::filesystem::path(WINE).parent_path() / "wineserver";
        for (const char* how : {"-k", "-w"}) {  // ended, and waited for
            LaunchedProgram server({.command = {wineserver, how}, .extraEnvironment = {"WINEPREFIX=" WINE_PREFIX}});
            server.exitCode(10s);
        }
    }
    // Runs one of Wine's own commands in the prefix; whether it succeeded,
    // and where it did not, how it ended and what it said.
    static testing::AssertionResult runInPrefix(std::vector<std::string> arguments) {
        const std::string name = arguments.front();
        LaunchedProgram command(wine(std::move(arguments)));
        const std::optional<int> exitCode = command.exitCode(30s);
        if (exitCode == 0) return testing::AssertionSuccess();
        const std::string ended = exitCode ? "exit code " + std::to_string(*exitCode) : "still running after 30 s";
        return testing::AssertionFailure() << "wine " << name << ": " << ended << "; it said: " << command.errors();
    }
    XDesktop desktop;
};

// Wine's Direct3D with no renderer at all, as on a machine whose driver
// gives none, for as long as it lives; the prefix as it was after.
class WithoutDirect3D {
public:
    using Run = std::function<testing::AssertionResult(std::vector<std::string>)>;
    explicit WithoutDirect3D(const Run& run)
        : m_run(run), m_set(m_run({"reg", "add", key, "/v", "renderer", "/d", "no3d", "/f"})) {}
    ~WithoutDirect3D() {
        if (m_set) m_run({"reg", "delete", key, "/v", "renderer", "/f"});
    }
    const testing::AssertionResult& set() const { return m_set; }

private:
    static constexpr const char* key = R"(HKCU\Software\Wine\Direct3D)";
    Run m_run;
    testing::AssertionResult m_set;
};

// Wine's X window is exactly the client area.
TEST_F(UnderWine, WindowShowsTheSceneFollowsTheDesktopAndClosesWithZero) {
    const auto [width, height] = clientArea();
    showsFollowsAndCloses(desktop, {"wine", program(), width, height, 30s, 2s});
}

// Where no device can be made, the program says so in a box that stays
// until it is answered, not one that a waiting quit closes as it opens; then
// it fails.
TEST_F(UnderWine, NoDeviceIsSaidInABoxThatStaysUntilAnswered) {
    const WithoutDirect3D noDirect3D(runInPrefix);
    ASSERT_TRUE(noDirect3D.set());
    LaunchedProgram launched(program());
    XWindow box = 0;
    ASSERT_TRUE(waitFor([&] { return (box = desktop.findShown(title)) != 0; }, 30s))
        << "no box; the program said: " << launched.errors();
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(desktop.viewable(box)) << "the box is still up after 3 s";
    EXPECT_FALSE(launched.exitCode(0ms)) << "the program waits for the answer";
    desktop.pressKey(box, "Return");
    EXPECT_EQ(launched.exitCode(10s), 1) << launched.errors();
}

// Started minimised, as a shortcut's "Run: Minimized" starts it: restored,
// the window shows the whole first frame, not a few pixels stretched over it.
TEST_F(UnderWine, StartedMinimisedShowsTheSceneOnceRestored) {
    LaunchedProgram launched(wine({"start", "/wait", "/min", "/unix", VORLAN_WINDOWS_PROGRAM}));
    XWindow window = 0;
    ASSERT_TRUE(waitFor([&] { return (window = desktop.find(title)) != 0; }, 30s))
        << "no window; the program said: " << launched.errors();
    // NOTE: the window is made hidden, and shown minimised only once the
    // device is made, which on a loaded machine takes a while: restored
    // before that, it would be mapped behind the program's back.
    ASSERT_TRUE(waitFor([&] { return desktop.iconic(window); }, 30s)) << "shown minimised";
    std::this_thread::sleep_for(500ms);  // drawn a while minimised
    desktop.restore(window);
    ASSERT_TRUE(waitFor([&] { return desktop.viewable(window); }, 5s)) << "restored";
    // Restoring sets the projection for the client area, so the scene is
    // that of a view of the client area, drawn in a back buffer of its size.
    // Wine may take a while to draw into a window restored under load.
    const auto seen =
        pictureOnce(desktop, window, [](const Image& picture) { return bool(showsTheScene(picture)); }, 10s);
    ASSERT_TRUE(seen);
    EXPECT_EQ(std::make_pair(seen->width, seen->height), clientArea());
    EXPECT_TRUE(showsTheScene(*seen));
    if (!showsTheScene(*seen)) std::printf("picture: %s\n", pictures::save(*seen, "wine-started-minimised").c_str());
    desktop.close(window);
    EXPECT_EQ(launched.exitCode(5s), 0) << launched.errors();
}

// Started maximised, as a shortcut's "Run: Maximized" starts it, on a wide
// screen: the first picture keeps the proportions of the maximised client
// area, which is a third wider than the 800 x 600 a window shown normally has.
TEST_F(UnderWine, StartedMaximisedKeepsTheProportions) {
    OwnXServer server(24, 1920, 1080);
    ASSERT_TRUE(server.ready());
    endWineSession();
    struct EndedAfter {
        ~EndedAfter() { endWineSession(); }
    } endedAfter;
    LaunchedProgram windowManager({.command = {"/usr/bin/openbox", "--sm-disable"},
                                   .extraEnvironment = {"DISPLAY=" + server.display()}});
    XDesktop wide(server.display().c_str());
    ASSERT_TRUE(wide.open());
    Launch launch = wine({"start", "/wait", "/max", "/unix", VORLAN_WINDOWS_PROGRAM});
    launch.extraEnvironment.push_back("DISPLAY=" + server.display());
    LaunchedProgram launched(launch);
    XWindow window = 0;
    ASSERT_TRUE(waitFor([&] {
        window = wide.find(title);
        return window && wide.viewable(window) && wide.size(window).first > 1800 &&
               wide.pixelAt(window, 5, 5) == pictures::yellow;
    }, 30s)) << "no maximised window; the program said: " << launched.errors();
    using namespace scene_geometry;
    const struct {
        const std::vector<Point>& outline;
        bool (*tint)(std::uint32_t);
    } outlines[] = {{redOutline, isRedTint}, {greenOutline, isGreenTint}};
    const auto keepsProportions = [&](const Image& picture) {
        for (const auto& o : outlines) {
            const auto [along, across] = measure(picture, o.tint, 0);
            const auto [wantAlong, wantAcross] = expected(o.outline, View{picture.width, picture.height}, 0);
            // A back buffer of the hidden window's client area, stretched
            // over one about two and a half times as wide: a few pixels.
            if (std::abs((along.high - along.low) - (wantAlong.high - wantAlong.low)) > 4 ||
                std::abs((across.high - across.low) - (wantAcross.high - wantAcross.low)) > 4)
                return false;
        }
        return true;
    };
    // The picture the program settles on is the one to judge, not the first
    // of many tries that happens to be right: once the scene is drawn, the
    // picture two seconds later. (Wine asks the window manager to maximise,
    // so the window grows under a picture drawn for its first size before
    // the program hears of it.)
    const auto drawn = [&](const Image& picture) {
        const auto has = [&](bool (*tint)(std::uint32_t)) {
            return std::any_of(picture.pixels.begin(), picture.pixels.end(), tint);
        };
        return has(isRedTint) && has(isGreenTint);
    };
    const auto first = pictureOnce(wide, window, drawn, 30s);
    ASSERT_TRUE(first && drawn(*first)) << "no scene drawn; the program said: " << launched.errors();
    std::this_thread::sleep_for(2s);
    const auto seen = wide.pixels(window);
    ASSERT_TRUE(seen && drawn(*seen)) << "no scene drawn; the program said: " << launched.errors();
    EXPECT_TRUE(keepsProportions(*seen)) << pictures::save(*seen, "wine-started-maximised");
    wide.close(window);
    EXPECT_EQ(launched.exitCode(5s), 0) << launched.errors();
}

}  // namespace
