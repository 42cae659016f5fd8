// The ways of presenting to one window, tried in order of cost: the one in
// use, where to go on should it fail, and why none is left once all have.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "sdl2_presenter.h"

namespace win32 {

class Sdl2PresenterChain {
public:
    // The one in use, picked where there is none; null once every way has
    // failed, until they are all tried again.
    Sdl2Presenter* current(SDL_Window* window);
    // The one in use, or null: none is picked here.
    Sdl2Presenter* inUse() const { return m_presenter.get(); }
    // The one in use failed: the next in order takes over.
    void failed(const Failure& why);
    // Every way from the cheapest again, where all had failed (the window
    // has a new size, or is uncovered: what failed may work now).
    void tryAllAgain();
    // Why there is none, once every way has failed.
    std::optional<Failure> whyNone() const;
    // Before its window goes.
    void drop() { m_presenter.reset(); }

private:
    bool everyWayFailed() const { return !m_presenter && m_next >= presenterWays(); }

    std::unique_ptr<Sdl2Presenter> m_presenter;
    std::size_t m_next = 0;  // where to go on when it fails
    Failure m_latest;        // why the latest way to fail did, or the picking
};

}  // namespace win32
