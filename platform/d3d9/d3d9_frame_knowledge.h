// What the device knows the back and depth buffers and the window hold: the
// one owner of every reason a frame's work may be skipped.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "d3d9_rasterizer.h"

namespace d3d9 {

// NOTE: what is known of the buffers and the window, so that a frame held
// already is not drawn, a repeated clear sets back only the last frame's
// lines, and a frame shown is not copied again. A stale picture is the fault
// nobody reports: whatever happens to the buffers calls forget(), and the
// window layer's stamp says what the window shows.
class FrameKnowledge {
public:
    // The buffers: a frame's fingerprint, where its own calls alone made them.
    bool buffersHold(std::optional<std::uint64_t> frame) const { return frame && m_buffers == frame; }
    void buffersMadeBy(std::optional<std::uint64_t> frame) { m_buffers = frame; }

    // What the last frame carried out left in the buffers, exactly: the
    // whole of them cleared to these values, then only these pixels written.
    struct Left {
        bool known = false;
        std::uint32_t color = 0;
        std::uint16_t depth = 0;
        WrittenPixels written;
    };
    Left& left() { return m_left; }

    // The window: whether it shows `frame` still, as the last present put it there.
    bool windowShows(HWND window, std::optional<std::uint64_t> frame) const;
    // After a present to `window`: the frame it now shows whole, or none.
    void windowShown(HWND window, std::optional<std::uint64_t> frame);

    // Nothing is known of the buffers, nor of what the window shows.
    void forget();

private:
    std::optional<std::uint64_t> m_buffers;
    Left m_left;
    struct Shown {
        HWND window = nullptr;
        std::uint64_t frame = 0;
        std::uint64_t picture = 0;  // the window's stamp as the frame went to it
    };
    std::optional<Shown> m_shown;
};

}  // namespace d3d9
