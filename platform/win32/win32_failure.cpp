// The one channel for why the platform failed, and the name to say it under.
#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "win32_platform.h"
#include "win32_state.h"

namespace win32 {

void recordFailure(const char* format, ...) noexcept {
    Failure& failure = state().failure;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(failure.reason, sizeof(failure.reason), format, arguments);
    va_end(arguments);
    failure.recorded = true;
    failure.said = false;
}

void forgetFailure() noexcept { state().failure = Failure{}; }

void sayFailure() noexcept {
    Failure& failure = state().failure;
    if (!failure.recorded || failure.said) return;
    std::fprintf(stderr, "%s: %s\n", programName(), failure.reason);
    failure.said = true;
}

std::string takeFailureForBox() {
    const Failure failure = state().failure;
    forgetFailure();
    return failure.recorded && !failure.said ? failure.reason : "";
}

const char* programName() { return program_invocation_short_name; }

}  // namespace win32
