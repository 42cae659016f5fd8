// Message boxes on a desktop that has none: a person starting the program
// from a terminal or a launcher reads its stderr, so the box is one line there.
#include <cstdio>
#include <new>

#include "win32_platform.h"
#include "win32_state.h"
#include "win32_utf8.h"

using namespace win32;

int WINAPI MessageBoxW(HWND /*hWnd*/, LPCWSTR lpText, LPCWSTR /*lpCaption*/, UINT uType) try {
    // An error is about the platform call that failed last: say why it did.
    char* reason = state().lastFailure;
    const bool withReason = (uType & MB_ICONERROR) && reason[0];
    std::fprintf(stderr, "%s: %s%s%s\n", programName(), toUtf8(lpText).c_str(), withReason ? ": " : "",
                 withReason ? reason : "");
    reason[0] = '\0';
    return IDOK;
} catch (const std::bad_alloc&) {
    return 0;  // the platform's answer when it cannot show the box
}
