// Standard error as the program writes its lines to it: never waiting.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "win32_platform.h"

namespace win32 {

namespace {

// NOTE: no write may wait: a launcher may hand the program a full pipe that
// nobody reads. A pipe or terminal is opened anew, non-blocking, since the
// descriptor given is shared with the parent; a socket is sent to without
// waiting; a file (or a page's console) never waits, and is written as it is.
enum class Kind { Unknown, File, Socket, Reopened, PipeAsItIs };
Kind kind = Kind::Unknown;
int reopened = -1;

void settle() {
    kind = Kind::File;
#ifndef __EMSCRIPTEN__
    struct stat status = {};
    if (fstat(STDERR_FILENO, &status) != 0) return;
    if (S_ISSOCK(status.st_mode)) {
        kind = Kind::Socket;
    } else if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
        reopened = open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        kind = reopened >= 0 ? Kind::Reopened : Kind::PipeAsItIs;
    }
#endif
}

// The whole line, or nothing where it would have to wait: a line of up to
// PIPE_BUF bytes goes into a pipe whole or not at all.
void writeWithoutWaiting(const char* text, std::size_t length) noexcept {
    if (kind == Kind::Unknown) settle();
    switch (kind) {
        case Kind::Socket: send(STDERR_FILENO, text, length, MSG_DONTWAIT | MSG_NOSIGNAL); return;
        case Kind::Reopened:
            while (write(reopened, text, length) < 0 && errno == EINTR) {}
            return;
        case Kind::PipeAsItIs: {
            // Where /proc is missing: written only while it has room.
            pollfd out = {STDERR_FILENO, POLLOUT, 0};
            if (poll(&out, 1, 0) != 1 || !(out.revents & POLLOUT)) return;
            [[fallthrough]];
        }
        case Kind::File:
        case Kind::Unknown:
            while (write(STDERR_FILENO, text, length) < 0 && errno == EINTR) {}
            return;
    }
}

}  // namespace

void writeErrorLine(const char* words) noexcept {
    char line[1024];
    const int length = std::snprintf(line, sizeof(line), "%s: %s\n", programName(), words);
    if (length <= 0) return;
    std::size_t size = std::size_t(length);
    if (size >= sizeof(line)) {  // cut short, still a line
        size = sizeof(line) - 1;
        line[size - 1] = '\n';
    }
    writeWithoutWaiting(line, size);
}

}  // namespace win32
