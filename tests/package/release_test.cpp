// The release artefacts scripts/package writes into dist/, as a user meets
// them: checksums that check, Debian packages for each architecture that
// lintian passes and whose programs draw alike, and the Windows installer
// under Wine, silent, installing a program that shows the scene, upgraded
// in place, and uninstalled without a trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "display_servers.h"
#include "launched_program.h"
#include "pictures.h"
#include "shell_command.h"
#include "wine_client_area.h"
#include "window_checks.h"
#include "x_desktop.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;
using namespace std::chrono_literals;

const fs::path dist = DIST_DIR;
const fs::path prefix = WINE_PREFIX;
const std::string installer = "vorlan-" VORLAN_VERSION "-windows-x64-setup.exe";
const fs::path installed = prefix / "drive_c/Program Files/Vorlan";
const fs::path shortcut = prefix / "drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vorlan/Vorlan.lnk";
constexpr const char* uninstallKey = R"(HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall)";

void needs(bool present, const std::string& what) { ::needs(present, what, "scripts/package makes it"); }

TEST(Release, ChecksumsCheck) {
    needs(fs::exists(dist / "SHA256SUMS"), (dist / "SHA256SUMS").string());
    if (IsSkipped()) return;
    const auto [code, output] = run("cd '" + dist.string() + "' && sha256sum -c SHA256SUMS 2>&1");
    EXPECT_EQ(code, 0) << output;
    for (const char* artefact : {"vorlan_" VORLAN_VERSION "_amd64.deb", "vorlan_" VORLAN_VERSION "_arm64.deb",
                                 "vorlan_" VORLAN_VERSION "_armhf.deb",
                                 "vorlan-" VORLAN_VERSION "-windows-x64.zip",
                                 "vorlan-" VORLAN_VERSION "-windows-x64-setup.exe", "vorlan-" VORLAN_VERSION "-web.zip",
                                 "BUILDINFO.txt", "vorlan-" VORLAN_VERSION "-sources.spdx"})
        EXPECT_NE(output.find(std::string(artefact) + ": OK"), std::string::npos) << artefact << " in\n" << output;
}

fs::path debianPackage(const std::string& architecture) {
    return dist / ("vorlan_" VORLAN_VERSION "_" + architecture + ".deb");
}

// The architectures of the Debian packages in dist/, by Debian's names:
// amd64 and the two Arm ones as scripts/package makes them, amd64 and one
// other as the check of every architecture does.
std::vector<std::string> packagedArchitectures() {
    const std::string before = "vorlan_" VORLAN_VERSION "_", after = ".deb";
    std::vector<std::string> found;
    if (!fs::is_directory(dist)) return found;
    for (const fs::directory_entry& entry : fs::directory_iterator(dist)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > before.size() + after.size() && name.rfind(before, 0) == 0 &&
            name.compare(name.size() - after.size(), after.size(), after) == 0)
            found.push_back(name.substr(before.size(), name.size() - before.size() - after.size()));
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The emulator that runs an architecture's programs here; none for this
// machine's own, which needs none, or where qemu was not found.
std::string emulatorFor(const std::string& architecture) {
    std::istringstream pairs(VORLAN_EMULATORS);
    for (std::string pair; pairs >> pair;)
        if (pair.rfind(architecture + "=", 0) == 0) return pair.substr(architecture.size() + 1);
    return {};
}

// Each architecture's Debian package passes lintian without an error or a
// warning (a package that says it is for another architecture than its
// program is among them), and lintian's informational tags name no
// hardening missing.
TEST(Release, DebianPackagesPassLintianWithTheirHardening) {
    needs(run("command -v lintian").exitCode == 0, "lintian");
    const std::vector<std::string> architectures = packagedArchitectures();
    needs(std::count(architectures.begin(), architectures.end(), "amd64") == 1, debianPackage("amd64").string());
    if (IsSkipped()) return;
    for (const std::string& architecture : architectures) {
        SCOPED_TRACE(architecture);
        const fs::path package = debianPackage(architecture);
        const auto [code, output] = run("lintian --display-info --fail-on error,warning '" + package.string() + "' 2>&1");
        EXPECT_EQ(code, 0) << output;
        EXPECT_EQ(output.find("hardening-"), std::string::npos) << output;
        EXPECT_EQ(run("dpkg-deb -f '" + package.string() + "' Architecture").output, std::string(architecture) + "\n");
    }
}

// The program each Debian package installs, unpacked and started on an X
// display (another architecture's under qemu's user emulation, as on such a
// machine): its first picture, once the scene shows, and whether it closed
// with 0. The picture is empty where it never showed.
Image packagedProgramsPicture(XDesktop& desktop, const std::string& display, const std::string& architecture) {
    const fs::path unpacked = fs::temp_directory_path() / ("vorlan-" + architecture + "-" + std::to_string(getpid()));
    fs::remove_all(unpacked);
    struct Removed {
        fs::path path;
        ~Removed() { fs::remove_all(path); }
    } removed{unpacked};
    const Ran unpack = run("dpkg-deb -x '" + debianPackage(architecture).string() + "' '" + unpacked.string() + "' 2>&1");
    EXPECT_EQ(unpack.exitCode, 0) << unpack.output;
    std::vector<std::string> command = {(unpacked / "usr/bin/vorlan").string()};
    if (architecture != "amd64") command.insert(command.begin(), emulatorFor(architecture));
    LaunchedProgram launched({.command = command, .extraEnvironment = {"DISPLAY=" + display}});
    XWindow window = 0;
    // Emulated, the start takes a few times as long; on a loaded machine, longer still.
    if (!waitFor([&] { return (window = desktop.find(title)) != 0; }, 60s)) {
        ADD_FAILURE() << "no window; the program said: " << launched.errors();
        return {};
    }
    const auto picture =
        pictureOnce(desktop, window, [](const Image& seen) { return bool(showsTheScene(seen)); }, 60s);
    desktop.close(window);
    EXPECT_EQ(launched.exitCode(10s), 0) << launched.errors();
    return picture && showsTheScene(*picture) ? *picture : Image{};
}

// Every other architecture's package's program, cross-built, draws exactly
// what the amd64 package's does, pixel for pixel, on each kind of X screen:
// the bytes of a pixel in shared memory, put over the connection and
// converted to 16 bits are each where a machine's byte order and word size
// could show.
class ReleaseOnAnXScreen : public ::testing::TestWithParam<XScreenKind> {};

}  // namespace

namespace e2e {
void PrintTo(const XScreenKind& kind, std::ostream* out) { *out << kind.name; }
}  // namespace e2e

namespace {

TEST_P(ReleaseOnAnXScreen, EveryArchitecturesProgramShowsTheAmd64ProgramsPictureUnderQemu) {
    const std::vector<std::string> architectures = packagedArchitectures();
    needs(std::count(architectures.begin(), architectures.end(), "amd64") == 1, debianPackage("amd64").string());
    needs(architectures.size() > 1, "another architecture's Debian package");
    if (IsSkipped()) return;
    const XScreenKind& screen = GetParam();
    OwnXServer server(screen.depth, 1024, 768, screen.options);
    ASSERT_TRUE(server.ready());
    XDesktop desktop(server.display().c_str());
    ASSERT_TRUE(desktop.open());
    const Image amd64 = packagedProgramsPicture(desktop, server.display(), "amd64");
    ASSERT_GT(amd64.width, 0) << "the amd64 program showed the scene";
    for (const std::string& architecture : architectures) {
        if (architecture == "amd64") continue;
        SCOPED_TRACE(architecture);
        ASSERT_FALSE(emulatorFor(architecture).empty()) << "no qemu for " << architecture << " (qemu-user-static)";
        const Image other = packagedProgramsPicture(desktop, server.display(), architecture);
        ASSERT_GT(other.width, 0) << "the " << architecture << " program showed the scene";
        EXPECT_TRUE(other == amd64) << "amd64: " << pictures::save(amd64, "release-amd64")
                                    << ", " << architecture << ": " << pictures::save(other, "release-" + architecture);
    }
}

INSTANTIATE_TEST_SUITE_P(Release, ReleaseOnAnXScreen,
                         ::testing::Values(XScreenKind{"shared_memory_24_bit", 24, {}},
                                           XScreenKind{"put_24_bit", 24, {"-extension", "MIT-SHM"}},
                                           XScreenKind{"put_16_bit", 16, {}}),
                         [](const ::testing::TestParamInfo<XScreenKind>& kind) { return kind.param.name; });

// The Windows executable as it ships in the ZIP: ASLR with high-entropy
// addresses, no code run from data, and no build time in its header (the
// linker leaves it out; the strip that packing does writes the release
// date, SOURCE_DATE_EPOCH, there).
TEST(Release, WindowsProgramKeepsItsProtectionsAndCarriesNoTime) {
    const fs::path zip = dist / ("vorlan-" VORLAN_VERSION "-windows-x64.zip");
    needs(fs::exists(zip), zip.string());
    if (IsSkipped()) return;
    const std::string shipped = (fs::temp_directory_path() / "vorlan-shipped.exe").string();
    const auto [code, output] = run("unzip -p '" + zip.string() + "' 'vorlan-" VORLAN_VERSION "-windows-x64/vorlan.exe' >'" +
                                    shipped + "' && TZ=UTC " MINGW_OBJDUMP " -p '" + shipped + "'");
    ASSERT_EQ(code, 0) << output;
    for (const char* flag : {"HIGH_ENTROPY_VA", "DYNAMIC_BASE", "NX_COMPAT"})
        EXPECT_NE(output.find(flag), std::string::npos) << flag;
    std::tm release = {};
    ASSERT_TRUE(strptime(VORLAN_RELEASE_DATE, "%Y-%m-%d", &release));
    const std::time_t releaseTime = timegm(&release);
    char releaseStamp[64];
    std::strftime(releaseStamp, sizeof(releaseStamp), "Time/Date\t\t%a %b %e %H:%M:%S %Y", std::gmtime(&releaseTime));
    EXPECT_TRUE(output.find(releaseStamp) != std::string::npos ||
                output.find("Time/Date\t\tThu Jan  1 00:00:00 1970") != std::string::npos)
        << "the release date or none, not the build's time:\n" << output.substr(0, output.find("Magic"));
    fs::remove(shipped);
}

// What a Windows user opens first: the ZIP's README.txt carries a byte-order
// mark, so that Notepad before Windows 10 reads its UTF-8 as UTF-8; the
// installer's Properties name it and its version, and its pages are sharp on
// a scaled desktop.
TEST(Release, WindowsTextAndInstallerSayWhatTheyAre) {
    const fs::path zip = dist / ("vorlan-" VORLAN_VERSION "-windows-x64.zip");
    needs(fs::exists(zip), zip.string());
    needs(fs::exists(dist / installer), (dist / installer).string());
    if (IsSkipped()) return;
    const auto readme = run("unzip -p '" + zip.string() + "' 'vorlan-" VORLAN_VERSION "-windows-x64/README.txt' | head -c 3");
    EXPECT_EQ(readme.output, "\xEF\xBB\xBF");
    const std::string setup = (dist / installer).string();
    const auto named = run("strings -e l '" + setup + "' | grep -x -e 'Vorlan " VORLAN_VERSION " Setup' -e '" VORLAN_VERSION "'");
    EXPECT_EQ(named.exitCode, 0) << "no version resource naming it";
    const auto aware = run("strings '" + setup + "' | grep -c '<dpiAware'");
    EXPECT_EQ(aware.exitCode, 0) << "its manifest declares no DPI awareness";
}

// Wine's commands in the tests' prefix, silent, with no Linux menu entries
// made for what the installer puts in the Start menu.
Launch wine(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), WINE);
    return {.command = std::move(arguments),
            .extraEnvironment = {"WINEPREFIX=" WINE_PREFIX, "WINEDEBUG=-all",
                                 "WINEDLLOVERRIDES=mscoree=;mshtml=;winemenubuilder.exe=d"}};
}

bool runInWine(std::vector<std::string> arguments, std::chrono::milliseconds timeout = 60s) {
    LaunchedProgram command(wine(std::move(arguments)));
    return command.exitCode(timeout) == 0;
}

// The entries in Windows' list of installed programs that are Vorlan's.
int uninstallEntries() {
    const auto [code, output] = run("WINEPREFIX='" + prefix.string() + "' WINEDEBUG=-all " WINE " reg query '" +
                                    uninstallKey + "' 2>/dev/null");
    int entries = 0;
    for (std::size_t at = 0; (at = output.find("\\Uninstall\\Vorlan", at)) != std::string::npos; ++at) ++entries;
    return code == 0 ? entries : -1;
}

// A value of the program's uninstall entry, as `reg query` prints it (a
// DWORD as 0x...); empty where there is none.
std::string uninstallValue(const char* name) {
    const auto [code, output] = run("WINEPREFIX='" + prefix.string() + "' WINEDEBUG=-all " WINE " reg query '" +
                                    uninstallKey + "\\Vorlan' /v " + name + " 2>/dev/null");
    auto at = output.find("REG_SZ");
    std::size_t after = 6;
    if (at == std::string::npos) {
        at = output.find("REG_DWORD");
        after = 9;
    }
    if (code != 0 || at == std::string::npos) return "";
    std::string value = output.substr(output.find_first_not_of(' ', at + after));
    value.erase(value.find_last_not_of("\r\n ") + 1);
    return value;
}

TEST(Release, InstallerInstallsAProgramThatShowsTheSceneUpgradesInPlaceAndUninstallsWithoutATrace) {
    needs(fs::exists(dist / installer), (dist / installer).string());
    needs(fs::exists(WINE), "wine");
    XDesktop desktop;
    ::needs(std::getenv("DISPLAY") && desktop.open(), "X display", "scripts/test starts one");
    if (IsSkipped()) return;

    ASSERT_TRUE(runInWine({(dist / installer).string(), "/S"})) << "a silent install";
    for (const char* file : {"vorlan.exe", "LICENSE.txt", "README.txt", "Uninstall.exe"})
        EXPECT_TRUE(fs::exists(installed / file)) << file;
    EXPECT_TRUE(fs::exists(shortcut));
    EXPECT_EQ(uninstallValue("DisplayName"), "Vorlan");
    EXPECT_EQ(uninstallValue("DisplayVersion"), VORLAN_VERSION);
    EXPECT_EQ(uninstallValue("Publisher"), "The Vorlan authors");
    EXPECT_EQ(uninstallValue("DisplayIcon"), R"(C:\Program Files\Vorlan\vorlan.exe)");
    EXPECT_EQ(uninstallValue("URLInfoAbout").rfind("https://", 0), 0u);
    EXPECT_NE(uninstallValue("EstimatedSize"), "") << "the list of programs shows its size";
    EXPECT_NE(uninstallValue("EstimatedSize"), "0x0");
    EXPECT_EQ(uninstallEntries(), 1);

    // The installed program, as the Start menu starts it: its first picture
    // is the offscreen renderer's for Wine's client area.
    {
        const auto [width, height] = clientAreaUnderWine(WINE, WINE_PREFIX, VORLAN_WINDOWS_CLIENT_SIZE);
        LaunchedProgram launched(wine({R"(C:\Program Files\Vorlan\vorlan.exe)"}));
        XWindow window = 0;
        ASSERT_TRUE(waitFor([&] { return (window = desktop.find(title)) != 0; }, 30s)) << launched.errors();
        EXPECT_TRUE(showsTheFirstFrame(desktop, window, width, height, "installed"));
        desktop.close(window);
        EXPECT_EQ(launched.exitCode(5s), 0) << launched.errors();
    }

    ASSERT_TRUE(runInWine({(dist / installer).string(), "/S"})) << "installed again over itself";
    EXPECT_EQ(uninstallEntries(), 1) << "one entry, not two";
    EXPECT_TRUE(fs::exists(installed / "vorlan.exe"));

    // Run again over the installed copy and cancelled on its first page
    // (Escape, then Yes to the question whether to quit): nothing changes.
    {
        const std::string setupTitle = "Vorlan " VORLAN_VERSION " Setup";
        LaunchedProgram setup(wine({(dist / installer).string()}));
        XWindow page = 0;
        ASSERT_TRUE(waitFor([&] { return (page = desktop.findShown(setupTitle)) != 0; }, 60s)) << setup.errors();
        desktop.pressKey(page, "Escape");
        XWindow question = 0;
        ASSERT_TRUE(waitFor([&] {
            question = desktop.focused();
            return question != 0 && question != page && desktop.legacyTitle(question) == setupTitle;
        }, 30s)) << "no question whether to quit";
        desktop.pressKey(question, "Return");
        EXPECT_EQ(setup.exitCode(30s), 1) << "cancelled" << setup.errors();
        for (const char* file : {"vorlan.exe", "LICENSE.txt", "README.txt", "Uninstall.exe"})
            EXPECT_TRUE(fs::exists(installed / file)) << file << " kept";
        EXPECT_TRUE(fs::exists(shortcut)) << "the shortcut kept";
        EXPECT_EQ(uninstallEntries(), 1) << "the entry kept";
        EXPECT_EQ(uninstallValue("DisplayVersion"), VORLAN_VERSION);
    }

    // The uninstaller copies itself away and returns at once: what it
    // removes goes a moment later, the Start-menu folder after the files.
    ASSERT_TRUE(runInWine({(installed / "Uninstall.exe").string(), "/S"}));
    EXPECT_TRUE(waitFor([] { return !fs::exists(installed); }, 30s, 100ms)) << "every file removed";
    EXPECT_TRUE(waitFor([] { return !fs::exists(shortcut.parent_path()); }, 30s, 100ms))
        << "the Start-menu folder removed";
    EXPECT_TRUE(waitFor([] { return uninstallEntries() == 0; }, 10s, 100ms))
        << "no entry left in the list of installed programs";
    EXPECT_NE(run("WINEPREFIX='" + prefix.string() + "' WINEDEBUG=-all " WINE
                  " reg query 'HKLM\\Software\\The Vorlan authors' >/dev/null 2>&1").exitCode, 0)
        << "no empty key of its publisher's left";
}

}  // namespace
