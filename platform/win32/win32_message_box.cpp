// Message boxes: one line on stderr always, for a person at a terminal or a
// launcher's log, and the backend's box where it can show one.
#include <new>

#include "win32_platform.h"
#include "win32_state.h"
#include "win32_utf8.h"

using namespace win32;

int WINAPI MessageBoxW(HWND /*hWnd*/, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) try {
    if (!onLayerThread()) return 0;
    State& s = state();
    // An error is about the platform call that failed last: say why it did.
    const bool error = (uType & MB_ICONERROR) != 0;
    std::string text = toUtf8(lpText);
    const std::optional<Failure> failure = takeFailureForBox();
    if (error && failure && *failure->words) text.append(": ").append(failure->words);
    writeErrorLine(text.c_str());
    // NOTE: the box runs a modal message loop, and a WM_QUIT waiting in the
    // queue ends it at once, staying there for the caller: a box shown after
    // the window's destruction posted the quit closes as it opens.
    if (s.quitPosted) return 0;
    if (s.backend) {
        if (error) whileAFailureIsShown(true);
        s.backend->showMessageBox(toUtf8(lpCaption), text, error);
        whileAFailureIsShown(false);
    }
    return IDOK;
} catch (const std::bad_alloc&) {
    return 0;  // the platform's answer when it cannot show the box
}
