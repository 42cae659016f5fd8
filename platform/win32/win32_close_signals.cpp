// Close signals (SIGINT, SIGTERM): requests to close every window, heard at
// the message loop's next look, with a deadline for a program that cannot look.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "win32_platform.h"
#include "win32_state.h"

namespace win32 {

namespace {

volatile sig_atomic_t pendingCloseSignal = 0;
// The first close signal, which the deadline ends the program with.
volatile sig_atomic_t firstCloseSignal = 0;
// What the program ends with where a close signal cannot be heard out.
volatile sig_atomic_t forcedCloseExitCode = 0;
constexpr unsigned closeGraceSeconds = 1;

// NOTE: a close signal is a request the loop hears at its next look; where
// the program cannot look (a display server that stopped answering, the
// box that says why it cannot start), it ends anyway: at once from the box,
// with the box's failure code, within the grace time from anywhere else.
extern "C" void onCloseSignal(int number) {
    if (forcedCloseExitCode != 0) _exit(forcedCloseExitCode);
    pendingCloseSignal = 1;
    if (!firstCloseSignal) {
        firstCloseSignal = number;
        alarm(closeGraceSeconds);
    }
}

// The close could not be carried out in time: the program ends as the
// signal ends a program that does not catch it, so that whoever sent it
// sees "terminated by SIGTERM", not a close that went well. An alarm that
// no close signal set (someone's `kill -ALRM`) ends it as SIGALRM would.
extern "C" void onCloseDeadline(int) {
    const int number = firstCloseSignal ? int(firstCloseSignal) : SIGALRM;
    signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(number);
    _exit(128 + number);  // not reached: the signal's default action ends the process
}

}  // namespace

bool takeCloseSignal() {
    const bool pending = pendingCloseSignal != 0;
    pendingCloseSignal = 0;
    return pending;
}

bool closeSignalled() { return pendingCloseSignal != 0; }

void whileAFailureIsShown(bool shown) { forcedCloseExitCode = shown ? 1 : 0; }

void installCloseSignalHandlers() {
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t needed;  // unblocked, whatever mask a launcher handed down
    sigemptyset(&needed);
    for (const int number : {SIGINT, SIGTERM}) {
        // NOTE: a shell starts a background job with SIGINT ignored, so that
        // Ctrl-C in its terminal reaches the foreground alone: a signal
        // ignored on entry stays ignored, as every program of the system
        // leaves it.
        struct sigaction onEntry = {};
        if (sigaction(number, nullptr, &onEntry) == 0 && onEntry.sa_handler == SIG_IGN) continue;
        action.sa_handler = onCloseSignal;
        sigaction(number, &action, nullptr);
        sigaddset(&needed, number);
    }
    action.sa_handler = onCloseDeadline;
    sigaction(SIGALRM, &action, nullptr);
    sigaddset(&needed, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &needed, nullptr);
}

void closeCarriedOut() { alarm(0); }

void takeBackCloseDeadline() {
    alarm(0);
    firstCloseSignal = 0;
}

}  // namespace win32
