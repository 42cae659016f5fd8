// A close signal the program cannot carry out in time ends it as the signal
// would, whatever the launcher handed down; one it was started deaf to stays
// unheard. Each case is a process of its own that takes the signal and then
// stalls, as a program does on a display server that stopped answering.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "win32_platform.h"

namespace {

struct LaunchCase {
    const char* launcher;
    std::vector<int> blocked;  // in the mask it hands down
    std::vector<int> ignored;  // ignored as the program starts
    int signal;
    int endsBySignal;  // 0: it runs on, its stall ends, and it exits 0
};

// The child's whole life: started as the launcher starts it, prepared as
// the program's start-up prepares it, sent the signal, and stuck.
[[noreturn]] void liveAs(const LaunchCase& c) {
    sigset_t mask;
    sigemptyset(&mask);
    for (const int number : c.blocked) sigaddset(&mask, number);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    for (const int number : c.ignored) signal(number, SIG_IGN);
    win32::prepareProcess();
    kill(getpid(), c.signal);
    sleep(2);
    _exit(win32::closeSignalled() ? 3 : 0);
}

TEST(CloseDeadline, EndsAStuckProgramAsTheSignalWouldAndLeavesAnIgnoredOneAlone) {
    const LaunchCase cases[] = {
        {"a terminal", {}, {}, SIGTERM, SIGTERM},
        {"a terminal, Ctrl-C", {}, {}, SIGINT, SIGINT},
        {"a launcher that blocks SIGALRM", {SIGALRM}, {}, SIGTERM, SIGTERM},
        {"a launcher that blocks all three", {SIGALRM, SIGTERM, SIGINT}, {}, SIGINT, SIGINT},
        {"a shell's background job, Ctrl-C", {}, {SIGINT, SIGQUIT}, SIGINT, 0},
        {"a shell's background job, SIGTERM", {}, {SIGINT, SIGQUIT}, SIGTERM, SIGTERM},
        {"anyone's stray alarm, with no close signal before it", {}, {}, SIGALRM, SIGALRM},
    };
    std::vector<pid_t> children;
    for (const LaunchCase& c : cases) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) liveAs(c);
        children.push_back(child);
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        const LaunchCase& c = cases[i];
        SCOPED_TRACE(std::string(c.launcher) + ", " + strsignal(c.signal));
        int status = 0;
        ASSERT_EQ(waitpid(children[i], &status, 0), children[i]);
        if (c.endsBySignal) {
            ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
            EXPECT_EQ(WTERMSIG(status), c.endsBySignal);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << "killed by " << strsignal(WTERMSIG(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
    }
}

}  // namespace
