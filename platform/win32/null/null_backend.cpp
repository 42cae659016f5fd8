/*
 * Keeps each window as a record in `m_windows`, keyed by its handle, with a pixel array of exactly
 * width times height. The program's side creates, shows, locks and presents; drawing goes straight
 * into that array, so a present copies nothing. The desktop's side changes the record at once and
 * queues an event in `m_pending`, which waits for `pollEvents`. Between the two, `clientSize`
 * already gives the new size though the program has not heard of it.
 */
#include "null_backend.h"

#include <algorithm>
#include <utility>

namespace win32 {

std::optional<Failure> NullWindowBackend::createWindow(HWND window, const std::string& utf8Title, POINT position,
                                                       ClientSize size, bool) {
    // The reason is emptied as it is used, so one creation fails and the next goes through; no
    // record is made for the failed one.
    if (!m_failure.empty()) return failureOf<Why::InOthersWords>(std::exchange(m_failure, {}).c_str());
    Window& record = m_windows[window];
    record.title = utf8Title;
    record.position = position;
    setSize(record, m_placement.width > 0 ? m_placement : size);
    return std::nullopt;
}

void NullWindowBackend::destroyWindow(HWND window) {
    m_windows.erase(window);
    // Events still queued for the window go with it, so a later poll cannot name a destroyed
    // handle.
    std::erase_if(m_pending, [window](const WindowEvent& event) { return event.window == window; });
}

void NullWindowBackend::showWindow(HWND window, ShowState state, std::uint32_t background) {
    Window* record = find(window);
    if (!record) return;
    // Only a first showing paints the background: a window presented to while hidden keeps its
    // picture.
    if (record->shown == ShowState::Hidden && state != ShowState::Hidden && record->presents == 0)
        std::fill(record->pixels.begin(), record->pixels.end(), background);
    record->shown = state;
    record->background = background;
    // Comes after `background` is stored, since `setSize` fills the new pixels with it. No event
    // is queued for this change.
    if (state == ShowState::Maximized) setSize(*record, m_workArea);
}

ClientSize NullWindowBackend::clientSize(HWND window) {
    const Window* record = this->window(window);
    return record ? record->size : ClientSize{};
}

void NullWindowBackend::pollEvents(std::vector<WindowEvent>& events) {
    // Runs before the queue is copied, so what it queues is handed over in this same poll.
    if (onPoll) onPoll();
    events.insert(events.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
}

std::optional<Failure> NullWindowBackend::preparePresentation(HWND window) {
    if (!m_presentationFailure.empty()) return failureOf<Why::InOthersWords>(m_presentationFailure.c_str());
    if (!find(window)) return failureOf<Why::WindowGone>();
    return std::nullopt;
}

Failable<PixelSpan> NullWindowBackend::lockClientPixels(HWND window, int firstRow) {
    Window* record = find(window);
    if (!record) return PixelSpan{};
    if (!m_presentationFailure.empty()) return failureOf<Why::InOthersWords>(m_presentationFailure.c_str());
    const ClientSize size = record->size;
    if (m_bandRows <= 0) return PixelSpan{record->pixels.data(), size.width, size.height, size.width};
    // With 10 rows in bands of 4, first rows 0, 4 and 8 give 4, 4 and 2 rows, the last flag being
    // true, true and false; first row 10 gives an empty span.
    const int top = std::clamp(firstRow, 0, size.height);
    const int rows = std::min(m_bandRows, size.height - top);
    if (rows <= 0) return PixelSpan{};
    return PixelSpan{record->pixels.data() + std::size_t(top) * std::size_t(size.width), size.width, rows, size.width,
                     0, top, size, top + rows < size.height};
}

bool NullWindowBackend::presentClientPixels(HWND window) {
    Window* record = find(window);
    if (!record) return false;
    // Used up only once the window is found; the failed present is not counted in `presents`.
    if (std::exchange(m_failNextPresent, false)) {
        std::fill(record->pixels.begin(), record->pixels.end(), record->background);
        return false;
    }
    ++record->presents;
    return true;
}

void NullWindowBackend::showMessageBox(const std::string& utf8Caption, const std::string& utf8Text, bool error) {
    messageBoxes.push_back({utf8Caption, utf8Text, error});
}

void NullWindowBackend::expose(HWND window) {
    Window* record = find(window);
    if (!record) return;
    std::fill(record->pixels.begin(), record->pixels.end(), record->background);
    m_pending.push_back({WindowEvent::Kind::Exposed, window, {}});
}

void NullWindowBackend::resize(HWND window, ClientSize size) {
    Window* record = find(window);
    if (!record) return;
    setSize(*record, size);
    m_pending.push_back({WindowEvent::Kind::Resized, window, size});
}

void NullWindowBackend::minimize(HWND window) { changeShowState(window, ShowState::Minimized, WindowEvent::Kind::Minimized); }

void NullWindowBackend::maximize(HWND window) {
    Window* record = find(window);
    if (!record) return;
    setSize(*record, m_workArea);
    changeShowState(window, ShowState::Maximized, WindowEvent::Kind::Maximized);
}

void NullWindowBackend::restore(HWND window) { changeShowState(window, ShowState::Normal, WindowEvent::Kind::Restored); }

void NullWindowBackend::changeShowState(HWND window, ShowState state, WindowEvent::Kind reported) {
    Window* record = find(window);
    if (!record) return;
    record->shown = state;
    std::fill(record->pixels.begin(), record->pixels.end(), record->background);
    // The event carries no size, so a maximised window's new one is read through `clientSize`.
    m_pending.push_back({reported, window, {}});
}

void NullWindowBackend::requestClose(HWND window) {
    if (find(window)) m_pending.push_back({WindowEvent::Kind::CloseRequested, window, {}});
}

NullWindowBackend::Window* NullWindowBackend::find(HWND window) {
    // A map's elements stay put, so the pointer holds until this window is erased.
    auto found = m_windows.find(window);
    return found == m_windows.end() ? nullptr : &found->second;
}

const NullWindowBackend::Window* NullWindowBackend::window(HWND window) const {
    return const_cast<NullWindowBackend*>(this)->find(window);
}

std::vector<HWND> NullWindowBackend::windows() const {
    std::vector<HWND> all;
    for (const auto& [window, record] : m_windows) all.push_back(window);
    return all;
}

void NullWindowBackend::setSize(Window& record, ClientSize size) {
    record.size = size;
    // Refills every pixel even when the size is unchanged, and ends the use of spans locked
    // earlier.
    record.pixels.assign(std::size_t(size.width) * std::size_t(size.height), record.background);
}

}  // namespace win32
