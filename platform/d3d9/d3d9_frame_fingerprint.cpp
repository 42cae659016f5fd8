/*
 * Folds a frame's clears and draws, in call order, into one running 64-bit hash, while flags track
 * whether earlier pixels could still show. The device adds a call once the command list has taken
 * it, reads ownFrame during the present, then calls nextFrame.
 */
#include "d3d9_frame_fingerprint.h"

#include <cstring>

namespace d3d9 {

void FrameFingerprint::clear(DWORD flags, const D3DRECT* rects, DWORD count, std::uint32_t color,
                             std::uint16_t depth) {
    // A clear by rectangles may leave old pixels, so it is hashed but sets no flag.
    if (count == 0) {
        m_colourCleared |= (flags & D3DCLEAR_TARGET) != 0;
        m_depthCleared |= (flags & D3DCLEAR_ZBUFFER) != 0;
    }
    // The fields do not overlap: flags 3, depth 0xFFFF and colour 0xFF give 0x0003FFFF000000FF.
    mix(std::uint64_t(flags) << 48 | std::uint64_t(depth) << 32 | color);
    mix(rects, sizeof(D3DRECT) * count);
}

void FrameFingerprint::draw(D3DPRIMITIVETYPE type, const ClipVertex* vertices, std::size_t count,
                            const DepthState& depth, bool lastPixel) {
    // Stays set until nextFrame, even if whole clears follow.
    if (!ownPixels()) m_drewOnEarlierPixels = true;
    mix(std::uint64_t(type) << 32 | std::uint64_t(depth.function) << 8 | std::uint64_t(depth.test) << 2 |
        std::uint64_t(depth.write) << 1 | std::uint64_t(lastPixel));
    mix(vertices, sizeof(ClipVertex) * count);
}

bool FrameFingerprint::ownPixels() const { return m_colourCleared && (m_depthCleared || !m_hasDepthBuffer); }

std::optional<std::uint64_t> FrameFingerprint::ownFrame() const {
    if (!ownPixels() || m_drewOnEarlierPixels) return std::nullopt;
    return m_hash;
}

void FrameFingerprint::nextFrame() {
    m_hash = 0x6A09E667F3BCC908ull;
    m_colourCleared = m_depthCleared = m_drewOnEarlierPixels = false;
}

void FrameFingerprint::mix(const void* data, std::size_t bytes) {
    const auto* at = static_cast<const unsigned char*>(data);
    for (; bytes >= 8; at += 8, bytes -= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        mix(word);
    }
    if (bytes > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, bytes);
        // At most 7 bytes remain, so the length goes in the top byte and tells trailing zeros from
        // a shorter tail.
        mix(word ^ std::uint64_t(bytes) << 56);
    }
}

// A multiply and a shift a word: enough to tell frames apart, not to resist
// someone crafting a collision (nobody gains from a stale frame).
void FrameFingerprint::mix(std::uint64_t word) {
    m_hash = (m_hash ^ word) * 0x9E3779B97F4A7C15ull;
    m_hash ^= m_hash >> 29;
}

}  // namespace d3d9
