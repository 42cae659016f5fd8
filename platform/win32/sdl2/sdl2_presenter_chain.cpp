#include "sdl2_presenter_chain.h"

namespace win32 {

Sdl2Presenter* Sdl2PresenterChain::current(SDL_Window* window) {
    if (m_presenter || everyWayFailed()) return m_presenter.get();
    PresenterOrWhyNot picked = pickPresenter(window, m_next);
    // A pick that found none says why where that is worth saying; where it
    // is not (only ours were left), the last one in use that failed is why.
    if (!picked.failed()) m_presenter = std::move(picked.value());
    else if (*picked.failure().words) m_latest = picked.failure();
    return m_presenter.get();
}

void Sdl2PresenterChain::failed(const Failure& why) {
    m_latest = why;
    m_presenter.reset();
}

void Sdl2PresenterChain::tryAllAgain() {
    if (everyWayFailed()) m_next = 0;
}

std::optional<Failure> Sdl2PresenterChain::whyNone() const {
    if (!everyWayFailed()) return std::nullopt;
    return *m_latest.words ? m_latest : failureOf<Why::InOthersWords>("nothing to present through");
}

}  // namespace win32
