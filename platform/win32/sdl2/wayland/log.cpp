/*
 * Catches what libwayland's client side logs in one fixed buffer, each line over the last, so that
 * a failure can later be told in the library's own words. The handler and the readers share the
 * buffer under one mutex.
 */
#include "wayland/log.h"

#include <wayland-client.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "win32_failures.h"

namespace win32::wayland {

namespace {

// libwayland's threads and the start's watch may both be at it.
std::mutex lastLineHeld;
char lastLine[256];

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"  // libwayland's own formats
void keep(const char* format, va_list arguments) {
    const std::lock_guard lock(lastLineHeld);
    std::vsnprintf(lastLine, sizeof(lastLine), format, arguments);
    // The length is tested first, since an empty line has no last character to look at; "gone\n"
    // is kept as "gone".
    if (const std::size_t length = std::strlen(lastLine); length > 0 && lastLine[length - 1] == '\n')
        lastLine[length - 1] = '\0';
}
#pragma GCC diagnostic pop

}  // namespace

void keepLibwaylandsLines() {
    const char* debugging = std::getenv("WAYLAND_DEBUG");
    // An empty WAYLAND_DEBUG counts as unset.
    if (!debugging || !*debugging) wl_log_set_handler_client(keep);
}

std::string libwaylandsLastLine() {
    const std::lock_guard lock(lastLineHeld);
    return lastLine;
}

std::string whyLibwaylandGaveUp(int error) {
    const std::string line = libwaylandsLastLine();
    return line.empty() ? std::strerror(error) : wordsFor<Why::LibwaylandGaveUp>(line.c_str());
}

}  // namespace win32::wayland
