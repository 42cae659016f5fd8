/*
 * Ties the last frame shown to its window and to the picture value the platform reported, so a
 * copy is skipped only while all three match.
 */
#include "d3d9_frame_knowledge.h"

#include "win32_platform.h"

namespace d3d9 {

bool FrameKnowledge::windowShows(HWND window, std::optional<std::uint64_t> frame) const {
    return frame && m_shown && m_shown->window == window && m_shown->frame == *frame &&
           win32::shownPicture(window) == std::optional(m_shown->picture);
}

void FrameKnowledge::windowShown(HWND window, std::optional<std::uint64_t> frame) {
    const std::optional<std::uint64_t> picture = win32::shownPicture(window);
    // Without a frame or a nonzero picture, nothing is remembered and the next present copies.
    if (frame && picture && *picture != 0) m_shown = Shown{window, *frame, *picture};
    else m_shown.reset();
}

void FrameKnowledge::forget() {
    m_buffers.reset();
    m_left.known = false;
    m_shown.reset();
}

}  // namespace d3d9
