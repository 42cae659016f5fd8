// What the C runtime's start-up settles before anything else runs.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "win32_platform.h"
#include "win32_state.h"

namespace win32 {

namespace {

// Launchers and service managers may start a program with its standard
// streams closed. The next file opened would then take their numbers, and a
// message for stderr would go into whatever that is: the X connection, say.
void openStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is taken, which is this one: those below are open.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened >= 0) close(opened);
    }
}

// On Windows a write to a pipe or socket whose other end has gone fails,
// and the program goes on to say why or to close; here it would be killed
// without a word, by SIGPIPE, where a launcher stopped reading its stderr.
void failBrokenPipeWrites() { signal(SIGPIPE, SIG_IGN); }

// Memory shared with a display server is a file, and a file-size limit
// (ulimit -f) counts it: past the limit the kernel would kill the program
// without a word. Ignored, the call fails, and the program takes a way that
// needs no such file.
void failWritesPastTheFileSizeLimit() { signal(SIGXFSZ, SIG_IGN); }

}  // namespace

void prepareProcess() {
    openStandardStreams();
    installCloseSignalHandlers();  // a close signal may come in the first milliseconds
    failBrokenPipeWrites();
    failWritesPastTheFileSizeLimit();
}

}  // namespace win32
