#include "sdl2_compose_table.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace win32 {

// A file of one comment, in memory only: xkbcommon maps the file and refuses
// an empty one (or /dev/null), and libX11 falls back to the locale's table
// where the file named is missing.
EmptyComposeTable::EmptyComposeTable() {
    m_file = memfd_create("empty compose table", MFD_CLOEXEC);
    if (m_file < 0) return;  // the locale's table it is, only slower
    static constexpr char comment[] = "# no sequences\n";
    if (write(m_file, comment, sizeof(comment) - 1) != sizeof(comment) - 1) {
        close(m_file);
        m_file = -1;
        return;
    }
    if (const char* was = std::getenv("XCOMPOSEFILE")) m_was = was;
    setenv("XCOMPOSEFILE", ("/proc/self/fd/" + std::to_string(m_file)).c_str(), 1);
}

EmptyComposeTable::~EmptyComposeTable() {
    if (m_file < 0) return;
    if (m_was) setenv("XCOMPOSEFILE", m_was->c_str(), 1);
    else unsetenv("XCOMPOSEFILE");
    close(m_file);
}

}  // namespace win32
