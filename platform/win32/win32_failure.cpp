// The one channel for why the platform failed, and the name to say it under.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "win32_platform.h"
#include "win32_state.h"

namespace win32 {

namespace failure_detail {

// NOTE: the words come from the table, not from the call: the templates that
// call in here have checked each argument against them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void formatWords(char* text, std::size_t size, Why why, ...) noexcept {
    va_list arguments;
    va_start(arguments, why);
    std::vsnprintf(text, size, wordsOf(why), arguments);
    va_end(arguments);
}
#pragma GCC diagnostic pop

}  // namespace failure_detail

void recordFailure(const Failure& failure) noexcept { state().failure = failure; }

void forgetFailure() noexcept { state().failure.reset(); }

std::optional<Why> recordedFailure() {
    const std::optional<Failure>& failure = state().failure;
    return failure ? std::optional<Why>(failure->why) : std::nullopt;
}

void sayFailure(const Failure& failure) noexcept {
    writeErrorLine(failure.words);
    forgetFailure();
}

// Threads that find the display gone at once say it once: the first ends
// the program, the others wait for that.
void endWithFailure(const Failure& failure) noexcept {
    static std::atomic_flag ending = ATOMIC_FLAG_INIT;
    if (ending.test_and_set())
        for (;;) pause();
    writeErrorLine(failure.words);
    _exit(1);
}

std::optional<Failure> takeFailureForBox() { return std::exchange(state().failure, std::nullopt); }

const char* programName() { return program_invocation_short_name; }

}  // namespace win32
