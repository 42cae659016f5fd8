// The C runtime's start-up: answers the options a Linux user expects of any
// program, opens the desktop and calls the program's WinMain as Windows would.
#include <windows.h>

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

int answerOptions(int argc, char** argv) {
    const char* name = win32::programName();
    if (argc > 2 || !isOption(argv[1])) {
        // The first argument that is not an option, or the one too many.
        int unexpected = 1;
        while (unexpected < argc - 1 && isOption(argv[unexpected])) ++unexpected;
        std::fprintf(stderr, "%s: unexpected argument '%s'; '%s --help' lists what it takes\n", name,
                     argv[unexpected], name);
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::printf("Usage: %s [--help | --version]\n"
                    "Opens a window that draws axes and three ellipses, keeping their proportions\n"
                    "in any window shape. Closing the window ends it.\n\n"
                    "  --help     say this, and exit\n"
                    "  --version  say the version, and exit\n\n"
                    "SDL_VIDEODRIVER=x11 or SDL_VIDEODRIVER=wayland names the display server to use.\n",
                    name);
        return 0;
    }
    std::printf("%s %s\n", name, VORLAN_VERSION);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    win32::prepareProcess();
    if (argc > 1) return answerOptions(argc, argv);

    win32::Sdl2WindowBackend desktop;
    std::string error;
    if (!desktop.open(error)) {
        if (win32::closeSignalled()) return 0;  // closed before it had a window, as it asked
        std::fprintf(stderr, "%s: cannot open a window: no display available (%s)\n",
                     win32::programName(), error.c_str());
        return 1;
    }
    win32::installBackend(&desktop);

    static char module;  // the instance handle only has to be unique and non-null
    char noCommandLine[] = "";
    const int exitCode = WinMain(reinterpret_cast<HINSTANCE>(&module), nullptr, noCommandLine, SW_SHOWDEFAULT);
    win32::installBackend(nullptr);
    return exitCode;
}
