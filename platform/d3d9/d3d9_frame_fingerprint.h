// Whether a frame's pixels are those of the last presented frame, told from
// what drew them rather than from the pixels: a hash of every clear and of
// every line as drawn (in clip space, with its depth state) since the last
// present. Hashing the few kilobytes a frame draws costs microseconds, hashing
// its megabytes of pixels as much as the copy it would save.
#pragma once

#include <d3d9.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "d3d9_rasterizer.h"
#include "d3d9_vertex_pipeline.h"

namespace d3d9 {

class FrameFingerprint {
public:
    // Without a depth buffer, a colour clear alone makes a frame its own.
    explicit FrameFingerprint(bool hasDepthBuffer) : m_hasDepthBuffer(hasDepthBuffer) { nextFrame(); }

    // A clear of the whole target (no rectangles) or of `count` rectangles.
    void clear(DWORD flags, const D3DRECT* rects, DWORD count, std::uint32_t color, std::uint16_t depth);
    void draw(D3DPRIMITIVETYPE type, const ClipVertex* vertices, std::size_t count, const DepthState& depth,
              bool lastPixel);

    // The fingerprint of this frame where its pixels are its own calls' alone:
    // all made after whole clears of colour and depth. None where a draw
    // came before them, on what an earlier frame left: such a frame is never
    // taken as known.
    std::optional<std::uint64_t> ownFrame() const;
    // After a present: the calls from here on are the next frame's.
    void nextFrame();

private:
    void mix(const void* data, std::size_t bytes);
    void mix(std::uint64_t word);
    bool ownPixels() const;

    bool m_hasDepthBuffer;
    std::uint64_t m_hash = 0;
    bool m_colourCleared = false, m_depthCleared = false;
    bool m_drewOnEarlierPixels = false;
};

}  // namespace d3d9
