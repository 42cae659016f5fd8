// What the device knows the back and depth buffers and the window hold: the
// one owner of every reason a frame's work may be skipped.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "d3d9_rasterizer.h"

namespace d3d9 {

// NOTE: three savings read this, and nothing else decides them:
// - a frame whose fingerprint the buffers hold already is not carried out;
// - a frame that clears both buffers whole to what the last one cleared them
//   to sets back only the pixels the last one's lines wrote;
// - a frame the window shows already is not copied to it.
// A stale picture is the fault nobody reports, so what makes any of it
// unknown goes one of two ways: forget(), for whatever happens to the buffers
// (a reset, a lost device, new buffers); and, for the window, the layer's
// stamp of the picture it shows, which belongs to the window, not to a
// device: a present that reached it gives it a new one, whichever device
// made it, and every loss (resized, uncovered, minimised, restored, shown,
// a present that failed), which every backend reports as an event, takes
// it away. A frame is known shown while the window keeps its stamp.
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
