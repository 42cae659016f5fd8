// The program as a child process, started as a launcher would start it, its
// standard error captured.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using Clock = std::chrono::steady_clock;

// The title of the program's window, in UTF-8.
constexpr const char* title = "Vorlan - \xC4\x8C" "uvanje proporcija";

// Polls `condition` every `interval` until it holds or `timeout` passes; its last answer.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
             std::chrono::microseconds interval = std::chrono::milliseconds(2));

// For the GL paths: Mesa's drivers, loaded and unloaded behind SDL's renderer,
// leak what LeakSanitizer cannot even name once the driver is gone. Leaks of our own are looked for on the other paths.
constexpr const char* thirdPartyLeaksIgnored = "ASAN_OPTIONS=detect_leaks=0";

struct Launch {
    std::vector<std::string> command = {};      // the program and its arguments
    std::vector<std::string> environment = {};  // replaces the test's own where not empty
    std::vector<std::string> extraEnvironment = {};  // added to it, replacing variables of the same name
    std::vector<std::string> unsetEnvironment = {};  // taken out of it
    bool closedStandardStreams = false;  // started with 0<&- >&- 2>&-
    bool errorsUnread = false;           // stderr a pipe nobody reads from any more
    bool errorsFull = false;             // stderr a pipe already full that nobody reads, yet open
    std::vector<int> blockedSignals = {};  // blocked in the mask it inherits, as a launcher may hand down
};

class LaunchedProgram {
public:
    explicit LaunchedProgram(Launch launch);
    ~LaunchedProgram();
    LaunchedProgram(const LaunchedProgram&) = delete;
    LaunchedProgram& operator=(const LaunchedProgram&) = delete;

    pid_t pid() const { return m_pid; }
    Clock::time_point launchedAt() const { return m_launched; }
    // Printed for people to read (never asserted): the time from launch to now.
    void reportSinceLaunch(const char* what) const;
    // The exit code (128 + the signal, for a signal), if it ends within the timeout.
    std::optional<int> exitCode(std::chrono::milliseconds timeout);
    // What it has written to stderr so far and not yet read: all of it, once
    // it has ended.
    std::string errors();
    void kill(int signal);

private:
    Clock::time_point m_launched = Clock::now();
    pid_t m_pid = -1;
    int m_stderr = -1;
    int m_unread = -1;  // the read end of a full stderr, kept open and never read
    std::optional<int> m_exitCode;
};

}  // namespace e2e
