#include "sdl2_message_box.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "sdl2_fault_handlers.h"

namespace win32 {

namespace {

// NOTE: what SDL forks to show a box (a process drawing it on X11, zenity on
// Wayland) dies with the program, silently: ended by a close signal, the
// program would leave it orphaned with its box on screen, and the program
// has said why in its own line already.
volatile pid_t boxOwner = 0;

void inTheBoxProcess() {
    if (!boxOwner) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != boxOwner) _exit(1);  // it ended before the line above
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) {
        dup2(nowhere, STDERR_FILENO);
        close(nowhere);
    }
}

class BoxProcessesDieWithTheProgram {
public:
    BoxProcessesDieWithTheProgram() {
        static const bool registered = pthread_atfork(nullptr, nullptr, inTheBoxProcess) == 0;
        (void)registered;
        boxOwner = getpid();
    }
    ~BoxProcessesDieWithTheProgram() { boxOwner = 0; }
    BoxProcessesDieWithTheProgram(const BoxProcessesDieWithTheProgram&) = delete;
    BoxProcessesDieWithTheProgram& operator=(const BoxProcessesDieWithTheProgram&) = delete;
};

// An environment variable set (or taken away) while the box shows, and put
// back as it was.
class SetWhileTheBoxShows {
public:
    SetWhileTheBoxShows(const char* name, const char* value) : m_name(name) {
        if (const char* was = std::getenv(name)) m_was = was;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~SetWhileTheBoxShows() {
        if (m_was) setenv(m_name, m_was->c_str(), 1);
        else unsetenv(m_name);
    }
    SetWhileTheBoxShows(const SetWhileTheBoxShows&) = delete;
    SetWhileTheBoxShows& operator=(const SetWhileTheBoxShows&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_was;
};

// NOTE: a failure's box comes after its line. SDL 2.32's Wayland box
// crashed where memory ran short; a fault while it shows ends the program
// with 1, as the box would have, not with the fault.
void endAsTheFailureDoes(int) { _exit(1); }

// The driver SDL started, if it is one of these two.
bool runsOn(const char* driver) {
    const char* current = SDL_GetCurrentVideoDriver();
    return current && std::strcmp(current, driver) == 0;
}

}  // namespace

// NOTE: the box shows on the display server the program runs on: SDL 2.26
// tries X11's box, then zenity, whatever that is. On Wayland the box is
// shown with no X display to open, and zenity's GTK is kept to Wayland too.
void showSdlMessageBox(const std::string& utf8Caption, const std::string& utf8Text, bool error, SDL_Window* owner) {
    const bool onWayland = runsOn("wayland");
    const BoxProcessesDieWithTheProgram tied;
    const SetWhileTheBoxShows gtk("GDK_BACKEND", onWayland ? "wayland" : "x11");
    const std::optional<SetWhileTheBoxShows> noXDisplay =
        onWayland ? std::make_optional<SetWhileTheBoxShows>("DISPLAY", nullptr) : std::nullopt;
    const std::optional<FaultsHandled> saidAlready =
        error ? std::make_optional<FaultsHandled>(endAsTheFailureDoes) : std::nullopt;
    SDL_ShowSimpleMessageBox(error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, utf8Caption.c_str(),
                             utf8Text.c_str(), owner);
}

}  // namespace win32
