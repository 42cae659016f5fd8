// What the rest of the platform stand-ins (the Direct3D 9 device, the start-up,
// tests) need of the Win32 stand-in beyond the Win32 API itself.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "win32_failures.h"
#include "win32_window_backend.h"

namespace win32 {

// The backend every window is made with; not owned. Set before the first
// window is created and kept until the last one is destroyed.
void installBackend(WindowBackend* backend);

bool isLiveWindow(HWND window);
// Zero while the window is minimised.
ClientSize clientSize(HWND window);
// False, with the reason, when nothing can be shown in the window.
bool preparePresentation(HWND window, std::string& error);
// The client area's pixels from `firstRow` down, all or a band of them; an
// empty span while the window is minimised or gone, or, with the reason in
// `error`, when presenting to it failed.
PixelSpan lockClientPixels(HWND window, int firstRow, std::string& error);
// True where the picture reached the window, which is then stamped with it.
bool presentClientPixels(HWND window);
// The stamp of the picture the window shows: the one the last present that
// reached it gave it, by whichever device; 0 where what it shows is unknown
// (resized, uncovered, minimised, restored or shown since, or a present
// failed). None while it is minimised (it shows nothing) or gone. Two reads
// alike mean nothing has been put there nor lost in between.
std::optional<std::uint64_t> shownPicture(HWND window);
int refreshRateHz(HWND window);
// True where the backend waited for the display's next frame itself.
bool waitForNextFrame(HWND window);

// The program's name for messages on stderr.
const char* programName();

// Why a platform call failed, in words, on one channel. A call that can
// fail forgets what an earlier one recorded as it begins, so that a record
// always belongs to the latest failure. The error box the program shows
// next says it after the program's own text, in the box and in the one line
// on stderr; a failure that no box follows (one during frames) is said in
// its own line instead (sayFailure), and no box takes it after that. Neither
// allocates, so a failure to allocate can be recorded too.
template <Why why, typename... Arguments>
void recordFailure(Arguments... arguments) noexcept;
void forgetFailure() noexcept;
// What the latest failable call recorded, to decide by; none where it
// recorded nothing.
std::optional<Why> recordedFailure();
// The record, said now in one line of its own: "<program>: <reason>".
void sayFailure() noexcept;
// The reason to append to an error box's text, taken from the record; empty
// where the latest failable call recorded none or it was said already.
std::string takeFailureForBox();
// "<program>: <words>" on stderr at once, kept nowhere: for a line said where
// the program ends next, or that no box could take.
template <Why why, typename... Arguments>
void sayLine(Arguments... arguments) noexcept;
// "<program>: <words>" on stderr in one write that never waits: where
// stderr has no room (a full pipe nobody reads), the line is lost, not the
// program. Every line of the program's goes this way.
void writeErrorLine(const char* words) noexcept;

// First thing at start-up: stdin, stdout and stderr open (on /dev/null where
// they were closed), and SIGINT and SIGTERM caught as close requests, so
// that one arriving before the window exists still closes it.
void prepareProcess();

// The desktop is closed: nothing is left that could wait on a display
// server, so a close signal's deadline is taken back. What runs after main
// (a sanitizer's leak check, libraries' own exit handlers: seconds, under
// ASan with Mesa's heap) is the program ending, not a close stuck.
void closeCarriedOut();

// A close signal (SIGINT, SIGTERM) came and no window has heard of it yet:
// what may wait long before the first window exists asks, and gives up.
bool closeSignalled();

namespace failure_detail {
void recordWords(Why why, ...) noexcept;
void sayWords(Why why, ...) noexcept;
}  // namespace failure_detail

template <Why why, typename... Arguments>
void recordFailure(Arguments... arguments) noexcept {
    static_assert(failure_detail::checked<why, Arguments...>(), "the words take other arguments");
    failure_detail::recordWords(why, arguments...);
}

template <Why why, typename... Arguments>
void sayLine(Arguments... arguments) noexcept {
    static_assert(failure_detail::checked<why, Arguments...>(), "the words take other arguments");
    failure_detail::sayWords(why, arguments...);
}

}  // namespace win32
