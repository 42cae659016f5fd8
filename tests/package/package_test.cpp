// What a packager and a user meet before the window: the command line, the
// files an install lays down and what the desktop's validators say of them,
// and the Windows executable's resources.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "shell_command.h"

namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

void needs(const char* tool) {
    ::needs(run(std::string("command -v ") + tool + " >/dev/null").exitCode == 0, tool,
          "scripts/install-deps test installs it");
}

// None of the options opens a display: each answers with the X display named
// by nobody and no Wayland, where opening one would fail with 1.
TEST(Options, AnswerWithoutOpeningADisplay) {
    const struct {
        const char* arguments;
        int exitCode;
        const char* stdoutStart;  // or, where it fails, the one line on stderr
    } cases[] = {
        {"--help", 0, "Usage: vorlan [--help | --version]\n"},
        {"--version", 0, "vorlan " VORLAN_VERSION "\n"},
        {"--frobnicate", 2, "vorlan: unexpected argument '--frobnicate'; 'vorlan --help' lists what it takes\n"},
        {"foo", 2, "vorlan: unexpected argument 'foo'; 'vorlan --help' lists what it takes\n"},
        {"--version foo", 2, "vorlan: unexpected argument 'foo'; 'vorlan --help' lists what it takes\n"},
        {"--help --version", 2, "vorlan: unexpected argument '--version'; 'vorlan --help' lists what it takes\n"},
        {"-- --help", 2, "vorlan: unexpected argument '--help'; 'vorlan --help' lists what it takes\n"},
        {"--version --", 0, "vorlan " VORLAN_VERSION "\n"},
        {"-- --", 2, "vorlan: unexpected argument '--'; 'vorlan --help' lists what it takes\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string program = "env -u WAYLAND_DISPLAY DISPLAY=:4242 " + quoted(VORLAN_PROGRAM) + " " + c.arguments;
        const Ran ran = run(c.exitCode == 0 ? program + " 2>&1" : program + " 2>&1 >/dev/null");
        EXPECT_EQ(ran.exitCode, c.exitCode);
        if (c.exitCode == 0)
            EXPECT_EQ(ran.output.rfind(c.stdoutStart, 0), 0u) << ran.output;
        else
            EXPECT_EQ(ran.output, c.stdoutStart);
    }
}

// "--" alone ends the options and asks for nothing: the program runs, and
// here fails as it does without a display.
TEST(Options, EndOfOptionsAloneRunsTheProgram) {
    const Ran ran = run("env -u WAYLAND_DISPLAY DISPLAY=:4242 " + quoted(VORLAN_PROGRAM) + " -- 2>&1");
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_EQ(ran.output.rfind("vorlan: cannot open a window", 0), 0u) << ran.output;
}

// An answer that could not be written is no answer: the program says so and fails.
TEST(Options, AnswerThatCannotBeWrittenFails) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const Ran ran = run(quoted(VORLAN_PROGRAM) + " " + option + " 2>&1 >/dev/full");
        EXPECT_EQ(ran.exitCode, 1);
        EXPECT_EQ(ran.output, "vorlan: write error: No space left on device\n");
    }
}

class Install : public ::testing::Test {
protected:
    void SetUp() override {
        prefix = fs::temp_directory_path() / ("vorlan-install-" + std::to_string(getpid()));
        fs::remove_all(prefix);
        const Ran installed = run("cmake --install " + quoted(BUILD_DIR) + " --prefix " + quoted(prefix) + " 2>&1");
        ASSERT_EQ(installed.exitCode, 0) << installed.output;
    }
    void TearDown() override { fs::remove_all(prefix); }
    fs::path prefix;
};

// The program and what a desktop needs to show it in a menu, nothing else:
// no tests, tools or libraries.
TEST_F(Install, LaysDownTheProgramAndItsDesktopFilesAlone) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(prefix))
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), prefix).string());
    const std::set<std::string> expected = {
        "bin/vorlan",
        "share/applications/org.vorlan.Vorlan.desktop",
        "share/icons/hicolor/scalable/apps/org.vorlan.Vorlan.svg",
        "share/metainfo/org.vorlan.Vorlan.metainfo.xml",
        "share/man/man1/vorlan.1.gz",
        "share/doc/vorlan/copyright",
        "share/doc/vorlan/changelog.gz",
    };
    EXPECT_EQ(files, expected);
    EXPECT_TRUE((fs::status(prefix / "bin/vorlan").permissions() & fs::perms::others_exec) != fs::perms::none);
}

TEST_F(Install, DesktopEntryAndMetainfoPassTheirValidators) {
    needs("desktop-file-validate");
    needs("appstreamcli");
    const Ran entry = run("desktop-file-validate " + quoted(prefix / "share/applications/org.vorlan.Vorlan.desktop") + " 2>&1");
    EXPECT_EQ(entry.exitCode, 0) << entry.output;
    EXPECT_EQ(entry.output, "") << "not even a hint";
    const fs::path metainfo = prefix / "share/metainfo/org.vorlan.Vorlan.metainfo.xml";
    const Ran appstream = run("appstreamcli validate --no-net " + quoted(metainfo) + " 2>&1");
    EXPECT_EQ(appstream.exitCode, 0) << appstream.output;
    std::stringstream text;
    text << std::ifstream(metainfo).rdbuf();
    EXPECT_NE(text.str().find("<release version=\"" VORLAN_VERSION "\""), std::string::npos) << "the one version";
    const Ran manual = run("man -l " + quoted(prefix / "share/man/man1/vorlan.1.gz") + " 2>&1 | grep -c " VORLAN_VERSION);
    EXPECT_EQ(manual.exitCode, 0) << "the manual page names the version";
}

// Debian's hardening, as lintian looks for it: read-only relocations bound
// at start, a position-independent executable, a stack protector and
// fortified calls.
TEST(LinuxProgram, HasDebiansHardening) {
    if (!VORLAN_HARDENED) GTEST_SKIP() << "a sanitizer's build, without the hardening flags";
    needs("readelf");
    const std::string program = quoted(VORLAN_PROGRAM);
    const Ran dynamic = run("readelf -d " + program);
    EXPECT_NE(dynamic.output.find("BIND_NOW"), std::string::npos) << dynamic.output;
    const Ran headers = run("readelf -hlW " + program);
    EXPECT_NE(headers.output.find("GNU_RELRO"), std::string::npos);
    EXPECT_NE(headers.output.find("DYN (Position-Independent Executable file)"), std::string::npos);
    const Ran symbols = run("readelf --dyn-syms -W " + program);
    EXPECT_NE(symbols.output.find("__stack_chk_fail"), std::string::npos) << "a stack protector";
    EXPECT_NE(symbols.output.find("_chk@"), std::string::npos) << "fortified calls";
}

// The Windows executable's resources: an icon, version information from the
// one version, and a manifest that names the Windows versions it supports and
// leaves it DPI-unaware.
TEST(WindowsProgram, CarriesItsIconVersionInformationAndManifest) {
    if (!fs::exists(VORLAN_WINDOWS_PROGRAM)) {
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true") FAIL() << "CI lacks " << VORLAN_WINDOWS_PROGRAM;
        GTEST_SKIP() << "no " << VORLAN_WINDOWS_PROGRAM << " (scripts/test builds it)";
    }
    needs("wrestool");
    const std::string exe = quoted(VORLAN_WINDOWS_PROGRAM);
    const Ran listed = run("wrestool -l " + exe);
    for (const char* type : {"type=group_icon", "type=version", "--type=24 "})
        EXPECT_NE(listed.output.find(type), std::string::npos) << type << " in:\n" << listed.output;

    // Version strings are UTF-16; read them as the bytes they are, one in two.
    std::string version = run("wrestool -x --raw --type=16 " + exe).output;
    version.erase(std::remove(version.begin(), version.end(), '\0'), version.end());
    for (const char* text : {"FileVersion", "ProductVersion", VORLAN_VERSION, "The Vorlan authors", "Vorlan"})
        EXPECT_NE(version.find(text), std::string::npos) << text;

    const std::string manifest = run("wrestool -x --raw --type=24 " + exe).output;
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos) << "Windows 10 and 11";
    EXPECT_NE(manifest.find("asInvoker"), std::string::npos);
    EXPECT_EQ(manifest.find("dpiAware"), std::string::npos) << "left DPI-unaware";
}

}  // namespace
