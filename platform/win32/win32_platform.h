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
// None where something can be shown in the window; the reason otherwise.
std::optional<Failure> preparePresentation(HWND window);
// The client area's pixels from `firstRow` down, all or a band of them; an
// empty span while the window is minimised or gone, or the failure where
// presenting to it failed.
Failable<PixelSpan> lockClientPixels(HWND window, int firstRow);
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

// The one place a failure reaches the person, whoever met it.
//
// For the error box the program shows next, as the platform's last error: a
// call that can fail forgets what an earlier one recorded as it begins, so a
// record is the latest failure's. The box says it after the program's own
// text, in the box and in its line on stderr. None of these allocates.
void recordFailure(const Failure& failure) noexcept;
void forgetFailure() noexcept;
// What the latest failable call recorded, to decide by.
std::optional<Why> recordedFailure();
// Said now in a line of its own, "<program>: <words>", where no box follows
// (a failure during frames, or as the program ends); no box says it again.
void sayFailure(const Failure& failure) noexcept;
// Said so, and the program ends with 1 at once: the display it ran on is
// gone, and nothing more may be asked of it. Safe in a fault handler.
[[noreturn]] void endWithFailure(const Failure& failure) noexcept;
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

}  // namespace win32
