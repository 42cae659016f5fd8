// The one channel for why the platform failed, and the name to say it under.
#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "win32_platform.h"
#include "win32_state.h"

namespace win32 {

namespace failure_detail {

namespace {

// NOTE: the words come from the table, not from the call: the templates that
// call in here have checked each argument against them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void formatInto(char* text, std::size_t size, Why why, va_list arguments) noexcept {
    std::vsnprintf(text, size, wordsOf(why), arguments);
}
#pragma GCC diagnostic pop

}  // namespace

void formatWords(char* text, std::size_t size, Why why, ...) noexcept {
    va_list arguments;
    va_start(arguments, why);
    formatInto(text, size, why, arguments);
    va_end(arguments);
}

void recordWords(Why why, ...) noexcept {
    Failure& failure = state().failure;
    va_list arguments;
    va_start(arguments, why);
    formatInto(failure.reason, sizeof(failure.reason), why, arguments);
    va_end(arguments);
    failure.why = why;
    failure.recorded = true;
    failure.said = false;
}

void sayWords(Why why, ...) noexcept {
    char words[512];
    va_list arguments;
    va_start(arguments, why);
    formatInto(words, sizeof(words), why, arguments);
    va_end(arguments);
    writeErrorLine(words);
}

}  // namespace failure_detail

void forgetFailure() noexcept { state().failure = Failure{}; }

std::optional<Why> recordedFailure() {
    const Failure& failure = state().failure;
    return failure.recorded ? std::optional<Why>(failure.why) : std::nullopt;
}

void sayFailure() noexcept {
    Failure& failure = state().failure;
    if (!failure.recorded || failure.said) return;
    writeErrorLine(failure.reason);
    failure.said = true;
}

std::string takeFailureForBox() {
    const Failure failure = state().failure;
    forgetFailure();
    return failure.recorded && !failure.said ? failure.reason : "";
}

const char* programName() { return program_invocation_short_name; }

}  // namespace win32
