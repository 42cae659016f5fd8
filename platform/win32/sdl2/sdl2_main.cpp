// The C runtime's start-up: answers the options a Linux user expects of any
// program, opens the desktop and calls the program's WinMain as Windows would.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sdl2_backend.h"
#include "win32_platform.h"

namespace {

// NOTE: none of these opens a display: they answer on a terminal, in a
// package's build, anywhere. The Windows program ignores its command line,
// as programs of its kind do.
bool isOption(const char* argument) {
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "--version") == 0;
}

// What the command line asks for: one option at the most, and "--" ending
// the options as getopt's does; anything else is named as unexpected.
struct CommandLine {
    const char* option = nullptr;
    const char* unexpected = nullptr;
};

CommandLine readCommandLine(int argc, char** argv) {
    CommandLine read;
    bool optionsEnded = false;
    for (int i = 1; i < argc && !read.unexpected; ++i) {
        const char* argument = argv[i];
        if (!optionsEnded && std::strcmp(argument, "--") == 0) optionsEnded = true;
        else if (!optionsEnded && !read.option && isOption(argument)) read.option = argument;
        else read.unexpected = argument;
    }
    return read;
}

// Said on stdout, and a write that failed (a full disk, a closed pipe) is a
// failure to say so, as GNU's tools treat it.
int answerOption(const char* option) {
    const char* name = win32::programName();
    if (std::strcmp(option, "--help") == 0)
        std::printf("Usage: %s [--help | --version]\n"
                    "Opens a window that draws axes and three ellipses, keeping their proportions\n"
                    "in any window shape. Closing the window ends it.\n\n"
                    "  --help     say this, and exit\n"
                    "  --version  say the version, and exit\n\n"
                    "SDL_VIDEODRIVER=x11 or SDL_VIDEODRIVER=wayland names the display server to use.\n",
                    name);
    else
        std::printf("%s %s\n", name, VORLAN_VERSION);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        win32::sayFailure(win32::failureOf<win32::Why::WriteError>(std::strerror(errno)));
        return 1;
    }
    return 0;
}

// The desktop opened, the program run on it, and the desktop closed again.
int runOnTheDesktop() {
    win32::Sdl2WindowBackend desktop;
    if (const std::optional<win32::Failure> noDisplay = desktop.open()) {
        if (win32::closeSignalled()) return 0;  // closed before it had a window, as it asked
        win32::sayFailure(*noDisplay);
        return 1;
    }
    win32::installBackend(&desktop);

    static char module;  // the instance handle only has to be unique and non-null
    char noCommandLine[] = "";
    const int exitCode = WinMain(reinterpret_cast<HINSTANCE>(&module), nullptr, noCommandLine, SW_SHOWDEFAULT);
    win32::installBackend(nullptr);
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    win32::prepareProcess();
    const CommandLine commandLine = readCommandLine(argc, argv);
    if (commandLine.unexpected) {
        const char* name = win32::programName();
        win32::sayFailure(win32::failureOf<win32::Why::UnexpectedArgument>(commandLine.unexpected, name));
        return 2;
    }
    if (commandLine.option) return answerOption(commandLine.option);
    const int exitCode = runOnTheDesktop();
    win32::closeCarriedOut();
    return exitCode;
}
