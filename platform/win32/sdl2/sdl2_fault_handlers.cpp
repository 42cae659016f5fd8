/*
 * Installs one handler for each signal in faults, keeping the earlier action at the same index of
 * m_before for the later restores.
 */
#include "sdl2_fault_handlers.h"

namespace win32 {

FaultsHandled::FaultsHandled(void (*handler)(int)) {
    struct sigaction taking = {};
    taking.sa_handler = handler;
    sigemptyset(&taking.sa_mask);
    for (std::size_t i = 0; i < std::size(faults); ++i) sigaction(faults[i], &taking, &m_before[i]);
}

FaultsHandled::~FaultsHandled() {
    for (std::size_t i = 0; i < std::size(faults); ++i) sigaction(faults[i], &m_before[i], nullptr);
}

void FaultsHandled::giveBack(int signal) const {
    // A signal that is not in faults changes nothing.
    for (std::size_t i = 0; i < std::size(faults); ++i)
        if (faults[i] == signal) sigaction(signal, &m_before[i], nullptr);
}

}  // namespace win32
