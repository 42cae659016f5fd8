// The kernel32 calls the program makes beside the windowing ones.
#include <windows.h>

#include <chrono>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

// NOTE: in a page the program runs on the browser's one thread, where a
// sleep that does not return to the browser holds the whole page: nothing
// is drawn, no event comes, and what the program waits for never happens.
// There the wait gives the browser its turn (ASYNCIFY), as a present does.
void WINAPI Sleep(DWORD dwMilliseconds) {
#ifdef __EMSCRIPTEN__
    emscripten_sleep(dwMilliseconds);
#else
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
#endif
}
