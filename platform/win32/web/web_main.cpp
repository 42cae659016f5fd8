// The page's start-up: the process settled as the C runtime's start-up
// settles it, then the program's WinMain; what it ended with, said in the page.
#include <emscripten.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#include "web_backend.h"
#include "win32_failures.h"
#include "win32_platform.h"

namespace {

EM_JS(void, sayStopped, (int exitCode), { Module.vorlanSayStopped(exitCode); });

EM_JS(void, tellThePageOutOfMemory, (const char* words), { Module.vorlanOutOfMemory = UTF8ToString(words); });

// NOTE: the page's build catches no C++ exception, and emscripten would stop
// the page without a word on a failed allocation. It stops here instead,
// having told the page why, which says it as any failure; nothing here may
// allocate.
[[noreturn]] void stopForWantOfMemory() {
    tellThePageOutOfMemory(win32::wordsOf(win32::Why::OutOfMemory));
    std::abort();
}

}  // namespace

int main() {
    EM_ASM(performance.mark('vorlan-main'));  // where the first picture's time goes, for measuring
    // The name the one line on the console is said under, as on a desktop.
    static char name[] = "vorlan";
    program_invocation_short_name = name;
    std::set_new_handler(stopForWantOfMemory);

    win32::WebWindowBackend page;
    win32::installBackend(&page);
    static char module;  // the instance handle only has to be unique and non-null
    char noCommandLine[] = "";
    // The page's window fills the viewport from its first moment, as a
    // maximised window fills its screen: it is shown so, and the program's
    // first projection is for the viewport's shape, whatever it is.
    const int exitCode = WinMain(reinterpret_cast<HINSTANCE>(&module), nullptr, noCommandLine, SW_SHOWMAXIMIZED);
    win32::installBackend(nullptr);
    sayStopped(exitCode);
    return exitCode;
}
