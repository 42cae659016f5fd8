// A library's faults (a bad pointer, a bus error, an abort) taken by a
// handler of the program's for a while, and given back after.
#pragma once

#include <signal.h>

#include <cstddef>
#include <iterator>

namespace win32 {

class FaultsHandled {
public:
    explicit FaultsHandled(void (*handler)(int));
    ~FaultsHandled();
    FaultsHandled(const FaultsHandled&) = delete;
    FaultsHandled& operator=(const FaultsHandled&) = delete;
    // Hands `signal` back to what took it before, from a handler: the
    // fault, met again, goes on as it would have.
    void giveBack(int signal) const;

private:
    static constexpr int faults[] = {SIGSEGV, SIGBUS, SIGABRT};
    struct sigaction m_before[std::size(faults)];
};

}  // namespace win32
