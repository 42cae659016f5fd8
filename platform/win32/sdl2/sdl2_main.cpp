// The C runtime's start-up: opens the desktop and calls the program's WinMain
// as Windows would.
#include <windows.h>

#include <cstdio>
#include <string>

#include "sdl2_backend.h"
#include "win32_platform.h"

int main(int argc, char** argv) {
    win32::prepareProcess();
    win32::Sdl2WindowBackend desktop;
    std::string error;
    if (!desktop.open(error)) {
        std::fprintf(stderr, "%s: cannot open a window: no display available (%s)\n",
                     win32::programName(), error.c_str());
        return 1;
    }
    win32::installBackend(&desktop);

    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine.push_back(' ');
        commandLine.append(argv[i]);
    }
    static char module;  // the instance handle only has to be unique and non-null
    const int exitCode = WinMain(reinterpret_cast<HINSTANCE>(&module), nullptr, commandLine.data(),
                                 SW_SHOWDEFAULT);
    win32::installBackend(nullptr);
    return exitCode;
}
