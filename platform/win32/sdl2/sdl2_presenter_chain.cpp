#include "sdl2_presenter_chain.h"

#include <utility>

namespace win32 {

Sdl2Presenter* Sdl2PresenterChain::current(SDL_Window* window) {
    if (m_presenter || !m_whyNone.empty()) return m_presenter.get();
    m_presenter = pickPresenter(window, m_next, m_whyNone);
    // None left after the last one in use failed: that failure is the reason.
    if (!m_presenter && m_whyNone.empty())
        m_whyNone = m_lastFailure.empty() ? "nothing to present through" : m_lastFailure;
    return m_presenter.get();
}

void Sdl2PresenterChain::failed(std::string why) {
    m_lastFailure = std::move(why);
    m_presenter.reset();
}

void Sdl2PresenterChain::tryAllAgain() {
    if (m_presenter || m_whyNone.empty()) return;  // not all tried yet
    m_whyNone.clear();
    m_next = 0;
}

}  // namespace win32
