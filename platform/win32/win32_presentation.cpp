// What the device asks of a window to present into it, handed to the backend
// for live windows; a minimised window has no client area to present into.
#include <new>

#include "win32_platform.h"
#include "win32_state.h"

namespace win32 {

ClientSize clientSize(HWND window) {
    const WindowRecord* record = lookup(window);
    if (!record || record->minimized) return {};
    return state().backend->clientSize(window);
}

// NOTE: a backend may run out of memory on the way (the reason in words,
// say); no exception leaves the platform.
std::optional<Failure> preparePresentation(HWND window) try {
    if (!isLiveWindow(window)) return failureOf<Why::WindowGone>();
    return state().backend->preparePresentation(window);
} catch (const std::bad_alloc&) {
    return failureOf<Why::OutOfMemory>();
}

Failable<PixelSpan> lockClientPixels(HWND window, int firstRow) try {
    WindowRecord* record = lookup(window);
    if (!record || record->minimized) return PixelSpan{};
    Failable<PixelSpan> pixels = state().backend->lockClientPixels(window, firstRow);
    if (pixels.failed()) losePixels(*record);  // whatever it was presented through is gone
    return pixels;
} catch (const std::bad_alloc&) {
    return failureOf<Why::OutOfMemory>();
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
