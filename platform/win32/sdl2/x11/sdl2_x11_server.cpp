// The X server asked through xcb itself, on a thread of its own so that the
// wait is bounded: xcb has no time limit of its own and is deaf to signals.
#include "sdl2_x11_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "win32_platform.h"

namespace win32 {

X11Connection::~X11Connection() {
    if (m_connection) xcb_disconnect(m_connection);
}

X11Connection::X11Connection(X11Connection&& other) noexcept
    : m_connection(std::exchange(other.m_connection, nullptr)) {}

X11Connection& X11Connection::operator=(X11Connection&& other) noexcept {
    std::swap(m_connection, other.m_connection);
    return *this;
}

namespace {

using Clock = std::chrono::steady_clock;
using Kind = X11ServerAnswer::Kind;

// One connection attempt, shared by the thread that makes it, which may
// never come back, and the one that waits for it and may give up.
struct Attempt {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;  // nobody waits any more: a late connection is closed by its maker
    xcb_connection_t* connection = nullptr;
    int failure = 0;  // errno as the connection failed
    bool randr = false;  // the server has the RandR extension
};

// Whether the server has an extension, asked within the attempt's own wait.
bool hasExtension(xcb_connection_t* connection, const char* name) {
    if (xcb_connection_has_error(connection)) return false;
    const auto cookie = xcb_query_extension(connection, std::uint16_t(std::strlen(name)), name);
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
    const bool present = reply && reply->present;
    std::free(reply);
    return present;
}

// NOTE: xcb writes a refusing server's reason to descriptor 2 itself, as it
// reads the refusal; to say it in the program's one line instead, the
// descriptor is a pipe while xcb connects. Nothing else runs meanwhile.
class CaughtStandardError {
public:
    // False, with errno's value in `failure`, where no pipe could be made.
    bool start(int& failure) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            failure = errno;
            return false;
        }
        m_saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (m_saved < 0 || dup2(ends[1], STDERR_FILENO) < 0) {
            failure = errno;
            if (m_saved >= 0) close(m_saved);
            close(ends[0]);
            close(ends[1]);
            return false;
        }
        close(ends[1]);
        m_read = ends[0];
        return true;
    }
    // Descriptor 2 as it was, and what was written to it meanwhile.
    std::string stop() {
        if (m_read < 0) return {};
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = read(m_read, buffer, sizeof(buffer))) > 0;) text.append(buffer, std::size_t(n));
        close(std::exchange(m_read, -1));
        return text;
    }
    ~CaughtStandardError() { stop(); }

private:
    int m_read = -1, m_saved = -1;
};

// The display without its screen: xcb refuses a screen the server lacks
// without saying how many it has, and the program says both.
std::string withoutScreen(const std::string& display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) return display;
    return display.substr(0, display.find('.', colon));
}

std::shared_ptr<Attempt> startConnecting(const std::string& display) {
    auto attempt = std::make_shared<Attempt>();
    std::thread([attempt, display] {
        errno = 0;
        xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
        const int failure = errno;
        const bool randr = hasExtension(connection, "RANDR");
        std::lock_guard<std::mutex> lock(attempt->mutex);
        if (attempt->abandoned) {
            xcb_disconnect(connection);
            return;
        }
        attempt->connection = connection;
        attempt->failure = failure;
        attempt->randr = randr;
        attempt->finished = true;
        attempt->done.notify_one();
    }).detach();
    return attempt;
}

// NOTE: xcb and Xlib read the authorisation file whole, without a time
// limit, for each connection (four as the program starts): a FIFO or a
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

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0' || text.back() == ' ')) text.pop_back();
    return text;
}

bool isLocalShortage(int failure) { return failure == EMFILE || failure == ENFILE || failure == ENOMEM; }

X11ServerAnswer screenChecked(X11Connection connection, xcb_connection_t* asked, const std::string& place, int screen,
                              bool randr) {
    const int screens = xcb_setup_roots_length(xcb_get_setup(asked));
    if (screen < screens) return {Kind::Accepts, {}, std::move(connection), randr, screens};
    return {Kind::Refuses, wordsFor<Why::XServerLacksScreen>(place.c_str(), screen, screens, screens == 1 ? "" : "s"), {}};
}

}  // namespace

X11ServerAnswer askX11Server(const std::string& place, std::chrono::milliseconds patience) {
    const char* display = std::getenv("DISPLAY");
    char* host = nullptr;
    int number = 0, screen = 0;
    if (!display || !xcb_parse_display(display, &host, &number, &screen)) return {Kind::Silent, {}, {}};
    std::free(host);
    if (std::optional<std::string> unreadable = unreadableAuthority()) return {Kind::CannotAsk, *unreadable, {}};

    CaughtStandardError caught;
    int failure = 0;
    if (!caught.start(failure)) return {Kind::CannotAsk, std::strerror(failure), {}};
    std::shared_ptr<Attempt> attempt;
    try {
        attempt = startConnecting(withoutScreen(display));
    } catch (const std::system_error& error) {
        return {Kind::CannotAsk, error.code().message(), {}};
    }

    // Woken by the attempt, or every few milliseconds to hear a close signal.
    const auto deadline = Clock::now() + patience;
    std::unique_lock<std::mutex> lock(attempt->mutex);
    while (!attempt->finished && !closeSignalled() && Clock::now() < deadline)
        attempt->done.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(20)));
    const std::string said = trimmed(caught.stop());
    if (!attempt->finished) {
        attempt->abandoned = true;
        return {Kind::Silent, {}, {}};
    }
    xcb_connection_t* asked = std::exchange(attempt->connection, nullptr);
    X11Connection connection(asked);
    switch (xcb_connection_has_error(asked)) {
        case 0: return screenChecked(std::move(connection), asked, place, screen, attempt->randr);
        case XCB_CONN_ERROR:
            if (!said.empty()) return {Kind::Refuses, wordsFor<Why::XServerRefuses>(place.c_str(), said.c_str()), {}};
            if (isLocalShortage(attempt->failure)) return {Kind::CannotAsk, std::strerror(attempt->failure), {}};
            return {Kind::Silent, {}, {}};
        case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return {Kind::CannotAsk, std::strerror(ENOMEM), {}};
        default: return {Kind::Silent, {}, {}};
    }
}

}  // namespace win32
