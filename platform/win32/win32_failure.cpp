// Why the last platform call failed, and the name to say it under.
#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "win32_platform.h"
#include "win32_state.h"

namespace win32 {

void recordFailure(const char* format, ...) noexcept {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(state().lastFailure, sizeof(state().lastFailure), format, arguments);
    va_end(arguments);
}

const char* programName() { return program_invocation_short_name; }

}  // namespace win32
