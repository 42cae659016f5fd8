// The X server asked through xcb in a process of its own, which the program
// ends at its deadline. xcb has no time limit of its own and is deaf to
// signals: a thread left waiting in it would keep its socket to a silent
// server for the program's whole life, and write a refusal that came late to
// the program's stderr. The checking process's stderr is its own, where xcb
// writes a refusing server's reason for the program to say in its one line.
#include "x11/server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "win32_platform.h"

namespace win32::x11 {

namespace {

using Clock = std::chrono::steady_clock;
using Kind = ServerAnswer::Kind;

// NOTE: three, as the program holds at once (SDL's two and the check's, or
// the refresh rate's later): a server short of client slots is named with its
// own refusal, not in Xlib's line and SDL's "x11 not available".
constexpr int connectionsHeldAtOnce = 3;

// How long a connection let go of in step may take: a tunnel that does not
// pass a half-closed connection on is not waited for longer.
constexpr std::chrono::milliseconds stepPatience{500};

// What the checking process says back, in one piece.
struct Report {
    Kind kind = Kind::Silent;
    bool randr = false;
    int screens = 0;
    char reason[512] = {};
};

Report reportOf(Kind kind, const std::string& reason) {
    Report report;
    report.kind = kind;
    reason.copy(report.reason, sizeof(report.reason) - 1);
    return report;
}

// Whether the server has an extension.
bool hasExtension(xcb_connection_t* connection, const char* name) {
    const auto cookie = xcb_query_extension(connection, std::uint16_t(std::strlen(name)), name);
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
    const bool present = reply && reply->present;
    std::free(reply);
    return present;
}

// Reads what a descriptor holds until `done` says so, or `patience` is over.
template <typename Done>
void readUntil(int descriptor, std::chrono::milliseconds patience, Done done) {
    const auto deadline = Clock::now() + patience;
    char buffer[4096];
    for (auto left = patience; left.count() > 0;
         left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())) {
        pollfd wait = {descriptor, POLLIN, 0};
        if (poll(&wait, 1, int(left.count())) <= 0) continue;  // interrupted, or over: looked at again
        const ssize_t n = read(descriptor, buffer, sizeof(buffer));
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (done(buffer, n)) return;
    }
}

// The server closes its end of a connection only as it lets the client go
// and frees its slot: once each is heard closing, the next client finds the
// slot free. What the server still had to say is dropped.
void closeInStep(const std::vector<xcb_connection_t*>& connections) {
    for (xcb_connection_t* connection : connections) shutdown(xcb_get_file_descriptor(connection), SHUT_WR);
    const auto deadline = Clock::now() + stepPatience;
    for (xcb_connection_t* connection : connections) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        readUntil(xcb_get_file_descriptor(connection), left, [](const char*, ssize_t n) { return n <= 0; });
        xcb_disconnect(connection);
    }
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0' || text.back() == ' ')) text.pop_back();
    return text;
}

// What xcb wrote to descriptor 2 (the pipe `words` reads) as a connection failed.
std::string saidBy(int words) {
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = read(words, buffer, sizeof(buffer))) > 0;) said.append(buffer, std::size_t(n));
    return trimmed(said);
}

bool isLocalShortage(int failure) { return failure == EMFILE || failure == ENFILE || failure == ENOMEM; }

// A connection xcb gave up on, and why, in the program's words.
Report failed(xcb_connection_t* connection, int failure, const std::string& said, const std::string& place) {
    switch (xcb_connection_has_error(connection)) {
        case XCB_CONN_ERROR:
            if (!said.empty()) return reportOf(Kind::Refuses, wordsFor<Why::XServerRefuses>(place.c_str(), said.c_str()));
            if (isLocalShortage(failure)) return reportOf(Kind::CannotAsk, std::strerror(failure));
            return reportOf(Kind::Silent, {});
        case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return reportOf(Kind::CannotAsk, std::strerror(ENOMEM));
        default: return reportOf(Kind::Silent, {});
    }
}

// The connections the program will hold, each asked for in turn; where the
// server accepts them all, the first is kept and the rest let go in step.
Report ask(const std::string& display, const std::string& place, int screen, int words,
           std::vector<xcb_connection_t*>& connections) {
    for (int asked = 0; asked < connectionsHeldAtOnce; ++asked) {
        errno = 0;
        xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
        const int failure = errno;
        connections.push_back(connection);
        if (xcb_connection_has_error(connection)) return failed(connection, failure, saidBy(words), place);
    }
    const int screens = xcb_setup_roots_length(xcb_get_setup(connections.front()));
    if (screen >= screens)
        return reportOf(Kind::Refuses,
                        wordsFor<Why::XServerLacksScreen>(place.c_str(), screen, screens, screens == 1 ? "" : "s"));
    closeInStep({connections.begin() + 1, connections.end()});
    connections.resize(1);
    // Asked once the others are let go of, which a server may not outlive
    // (Xvfb without XFIXES aborts as a client goes).
    Report accepts = reportOf(Kind::Accepts, {});
    accepts.randr = hasExtension(connections.front(), "RANDR");
    accepts.screens = screens;
    if (xcb_connection_has_error(connections.front()))
        return reportOf(Kind::Refuses, wordsFor<Why::XServerClosedConnection>(place.c_str()));
    return accepts;
}

bool sendWhole(int channel, const Report& report) {
    const char* bytes = reinterpret_cast<const char*>(&report);
    for (std::size_t sent = 0; sent < sizeof(report);) {
        const ssize_t n = send(channel, bytes + sent, sizeof(report) - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += std::size_t(n);
    }
    return true;
}

// The checking process: it hears no signal (the program ends it), ends with
// the program whatever ends it, answers on `channel`, and where the server
// accepts, holds the connection until the program lets it go.
[[noreturn]] void checkAsAProcess(const std::string& display, const std::string& place, int screen, int channel,
                                  pid_t program) {
    sigset_t every;
    sigfillset(&every);
    sigprocmask(SIG_SETMASK, &every, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != program) _exit(0);
    try {
        int words[2];
        if (pipe2(words, O_CLOEXEC | O_NONBLOCK) != 0 || dup2(words[1], STDERR_FILENO) < 0) {
            sendWhole(channel, reportOf(Kind::CannotAsk, std::strerror(errno)));
            _exit(0);
        }
        std::vector<xcb_connection_t*> connections;
        const Report report = ask(display, place, screen, words[0], connections);
        if (!sendWhole(channel, report) || report.kind != Kind::Accepts) _exit(0);
        // The program lets go by closing its end, or by ending.
        for (char unread;;) {
            const ssize_t n = read(channel, &unread, 1);
            if (n == 0 || (n < 0 && errno != EINTR)) break;
        }
        closeInStep(connections);
    } catch (...) {  // out of memory: the program hears the process end without an answer
    }
    _exit(0);
}

void endChecker(pid_t checker, int channel) {
    kill(checker, SIGKILL);
    while (waitpid(checker, nullptr, 0) < 0 && errno == EINTR) {
    }
    close(channel);
}

// The display without its screen: xcb refuses a screen the server lacks
// without saying how many it has, and the program says both.
std::string withoutScreen(const std::string& display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) return display;
    return display.substr(0, display.find('.', colon));
}

// NOTE: xcb and Xlib read the authorisation file whole, without a time
// limit, for each connection (several as the program starts): a FIFO or a
// device there never ends, and a huge file takes seconds each time. Such a
// file is named for what it is before any connection reads it.
constexpr off_t largestAuthority = 16 << 20;

std::optional<std::string> unreadableAuthority() {
    const char* named = std::getenv("XAUTHORITY");
    const char* home = std::getenv("HOME");
    const std::string file = named && *named ? named : home && *home ? std::string(home) + "/.Xauthority" : "";
    struct stat status = {};
    if (file.empty() || stat(file.c_str(), &status) != 0) return std::nullopt;  // none: no cookie to offer
    if (!S_ISREG(status.st_mode)) return wordsFor<Why::AuthorityNotAFile>(file.c_str());
    if (status.st_size > largestAuthority)
        return wordsFor<Why::AuthorityTooLarge>(file.c_str(), unsigned(status.st_size >> 20), unsigned(largestAuthority >> 20));
    return std::nullopt;
}

}  // namespace

Connection::~Connection() {
    if (!held()) return;
    // Let go of once the checker has heard the server close it, or has had
    // time to: the checker needs no more than its own patience.
    shutdown(m_channel, SHUT_WR);
    readUntil(m_channel, 2 * stepPatience, [](const char*, ssize_t n) { return n <= 0; });
    endChecker(m_checker, m_channel);
}

Connection::Connection(Connection&& other) noexcept
    : m_checker(std::exchange(other.m_checker, 0)), m_channel(std::exchange(other.m_channel, -1)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    std::swap(m_checker, other.m_checker);
    std::swap(m_channel, other.m_channel);
    return *this;
}

ServerAnswer askServer(const std::string& place, std::chrono::milliseconds patience) {
    const char* display = std::getenv("DISPLAY");
    char* host = nullptr;
    int number = 0, screen = 0;
    if (!display || !xcb_parse_display(display, &host, &number, &screen)) return {Kind::Silent, {}, {}};
    std::free(host);
    if (std::optional<std::string> unreadable = unreadableAuthority()) return {Kind::CannotAsk, *unreadable, {}};

    int channel[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        return {Kind::CannotAsk, std::strerror(errno), {}};
    const std::string server = withoutScreen(display);
    const pid_t program = getpid();
    const pid_t checker = fork();
    if (checker == 0) {
        close(channel[0]);
        checkAsAProcess(server, place, screen, channel[1], program);
    }
    const int failure = errno;
    close(channel[1]);
    if (checker < 0) {
        close(channel[0]);
        return {Kind::CannotAsk, std::strerror(failure), {}};
    }

    // Woken by the answer, or every few milliseconds to hear a close signal.
    Report report;
    std::size_t got = 0;
    bool ended = false;
    const auto deadline = Clock::now() + patience;
    while (got < sizeof(report) && !ended && !closeSignalled() && Clock::now() < deadline) {
        const auto tick = std::min(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                                   std::chrono::milliseconds(20));
        readUntil(channel[0], tick, [&](const char* bytes, ssize_t n) {
            ended = n <= 0;
            if (!ended) {
                const std::size_t taken = std::min(std::size_t(n), sizeof(report) - got);
                std::memcpy(reinterpret_cast<char*>(&report) + got, bytes, taken);
                got += taken;
            }
            return true;
        });
    }
    if (got < sizeof(report)) {
        endChecker(checker, channel[0]);
        if (ended && !closeSignalled()) return {Kind::CannotAsk, wordsFor<Why::CheckEndedUnanswered>(), {}};
        return {Kind::Silent, {}, {}};
    }
    if (report.kind != Kind::Accepts) {
        endChecker(checker, channel[0]);
        return {report.kind, report.reason, {}};
    }
    return {Kind::Accepts, {}, Connection(checker, channel[0]), report.randr, report.screens};
}

}  // namespace win32::x11
