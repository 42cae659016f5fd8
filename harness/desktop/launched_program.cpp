/*
 * Runs a program as a child process with a chosen environment, signal mask and stderr, then lets
 * the caller poll for its exit, read its errors and signal it. A failed spawn leaves m_pid at -1,
 * which the other methods test before they signal or wait. Once exitCode has reaped the child,
 * m_exitCode keeps the result and bars further signals, because the system may give that pid to
 * another process.
 */
#include "launched_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

extern char** environ;

namespace e2e {

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
             std::chrono::microseconds interval) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(interval);
    }
    // One last look: a condition that came true during the final sleep still counts, and a zero
    // timeout still checks once.
    return condition();
}

namespace {

std::string nameOf(const std::string& variable) { return variable.substr(0, variable.find('=')); }

// Names about to be added are removed first, so an added value replaces the old one: DISPLAY=:0
// with an extra DISPLAY=:5 leaves only DISPLAY=:5.
std::vector<std::string> environmentFor(const Launch& launch) {
    std::vector<std::string> result = launch.environment;
    // The sanitizers' options (suppressions among them) follow the program
    // into any environment a test makes for it.
    const bool inherited = result.empty();
    for (char** e = environ; *e; ++e)
        if (inherited || std::string(*e).find("SAN_OPTIONS=") != std::string::npos) result.emplace_back(*e);
    auto unset = launch.unsetEnvironment;
    for (const std::string& added : launch.extraEnvironment) unset.push_back(nameOf(added));
    std::erase_if(result, [&](const std::string& v) {
        return std::find(unset.begin(), unset.end(), nameOf(v)) != unset.end();
    });
    result.insert(result.end(), launch.extraEnvironment.begin(), launch.extraEnvironment.end());
    return result;
}

}  // namespace

LaunchedProgram::LaunchedProgram(Launch launch) {
    int pipeFds[2];
    // Close-on-exec: a later launch must not inherit this one's stderr.
    if (launch.command.empty() || pipe2(pipeFds, O_CLOEXEC) != 0) return;
    if (launch.errorsFull) {  // filled to the last byte, as a reader that stopped long ago left it
        // Non-blocking while filling, so that a full pipe ends the loop instead of hanging it;
        // single bytes fill what a whole block no longer fits. Blocking mode must return
        // afterwards, as the child's stderr shares this flag.
        fcntl(pipeFds[1], F_SETFL, O_NONBLOCK);
        const char filler[4096] = {};
        while (write(pipeFds[1], filler, sizeof(filler)) > 0 || write(pipeFds[1], filler, 1) > 0) {}
        fcntl(pipeFds[1], F_SETFL, 0);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (launch.closedStandardStreams) {
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            posix_spawn_file_actions_addclose(&actions, fd);
    } else {
        // The copy made by dup2 is not close-on-exec, so it outlives the exec. It has to come
        // before the closes below, which run in the order added.
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    }
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (!launch.blockedSignals.empty()) {
        sigset_t blocked;
        sigemptyset(&blocked);
        for (const int signal : launch.blockedSignals) sigaddset(&blocked, signal);
        posix_spawnattr_setsigmask(&attributes, &blocked);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    }
    std::vector<std::string> environment = environmentFor(launch);
    std::vector<char*> envp, argv;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (std::string& a : launch.command) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&m_pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    // With the read end closed, the child's writes to stderr fail; held open but unread, a full
    // pipe makes them block.
    if (launch.errorsUnread) close(pipeFds[0]);
    else if (launch.errorsFull) m_unread = pipeFds[0];
    else m_stderr = pipeFds[0];
}

LaunchedProgram::~LaunchedProgram() {
    if (m_pid > 0 && !m_exitCode) {
        ::kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_stderr >= 0) close(m_stderr);
    if (m_unread >= 0) close(m_unread);
}

// Empty if the child is still running at the timeout. Death by a signal gives 128 plus its number,
// so SIGTERM (15) reads as 143.
std::optional<int> LaunchedProgram::exitCode(std::chrono::milliseconds timeout) {
    if (m_pid <= 0) return std::nullopt;
    waitFor([&] {
        int status = 0;
        if (!m_exitCode && waitpid(m_pid, &status, WNOHANG) == m_pid)
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return m_exitCode.has_value();
    }, timeout);
    return m_exitCode;
}

// Reading empties the pipe, so a second call returns only what was written since the first.
std::string LaunchedProgram::errors() {
    // What is there now, without waiting for the stream to close: a process
    // the program started (wineserver, say) may hold it open for longer.
    if (m_stderr >= 0) fcntl(m_stderr, F_SETFL, O_NONBLOCK);
    std::string text;
    char buffer[512];
    ssize_t n;
    while (m_stderr >= 0 && (n = read(m_stderr, buffer, sizeof(buffer))) > 0) text.append(buffer, std::size_t(n));
    return text;
}

void LaunchedProgram::reportSinceLaunch(const char* what) const {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_launched);
    std::printf("%s: %lld ms\n", what, static_cast<long long>(elapsed.count()));
}

void LaunchedProgram::kill(int signal) {
    if (m_pid > 0 && !m_exitCode) ::kill(m_pid, signal);
}

}  // namespace e2e
