// What the device asks of a window to present into it, handed to the backend
// for live windows; a minimised window has no client area to present into.
#include <new>
#include <string>

#include "win32_platform.h"
#include "win32_state.h"

namespace win32 {

namespace {

// NOTE: a backend may run out of memory on the way (the reason in words, say);
// no exception leaves the platform, and these words fit without allocating.
const char* const outOfMemory = wordsOf(Why::OutOfMemory);

}  // namespace

ClientSize clientSize(HWND window) {
    const WindowRecord* record = lookup(window);
    if (!record || record->minimized) return {};
    return state().backend->clientSize(window);
}

bool preparePresentation(HWND window, std::string& error) try {
    if (!isLiveWindow(window)) {
        error = wordsFor<Why::WindowGone>();
        return false;
    }
    return state().backend->preparePresentation(window, error);
} catch (const std::bad_alloc&) {
    error = outOfMemory;
    return false;
}

PixelSpan lockClientPixels(HWND window, int firstRow, std::string& error) try {
    WindowRecord* record = lookup(window);
    if (!record || record->minimized) return {};
    const PixelSpan pixels = state().backend->lockClientPixels(window, firstRow, error);
    if (!error.empty()) losePixels(*record);  // whatever it was presented through is gone
    return pixels;
} catch (const std::bad_alloc&) {
    error = outOfMemory;
    return {};
}

bool presentClientPixels(HWND window) {
    WindowRecord* record = lookup(window);
    if (!record) return false;
    const bool reached = state().backend->presentClientPixels(window);
    if (reached) record->shownPicture = ++state().picturesShown;
    else losePixels(*record);
    return reached;
}

std::optional<std::uint64_t> shownPicture(HWND window) {
    const WindowRecord* record = lookup(window);
    if (!record || record->minimized) return std::nullopt;
    return record->shownPicture;
}

bool waitForNextFrame(HWND window) { return isLiveWindow(window) && state().backend->waitForNextFrame(window); }

int refreshRateHz(HWND window) {
    return isLiveWindow(window) ? state().backend->refreshRateHz(window) : 0;
}

}  // namespace win32
