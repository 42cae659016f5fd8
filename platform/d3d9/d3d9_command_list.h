// A frame's clears and draws as the device took them, each with everything it
// depends on captured at the call (the vertices transformed to clip space,
// their colours, the depth state), carried out on the back and depth buffers
// at the present: as a real driver records a frame's commands and runs them
// when the frame is shown, or drops them where the buffers hold their result.
#pragma once

#include <d3d9.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "d3d9_frame_knowledge.h"
#include "d3d9_rasterizer.h"
#include "d3d9_render_target.h"
#include "d3d9_vertex_pipeline.h"

namespace d3d9 {

class CommandList {
public:
    // Each throws std::bad_alloc where the list cannot grow; it is then as before.
    // A clear of the whole target (no rectangles) or of `count` rectangles.
    void clear(DWORD flags, const D3DRECT* rects, DWORD count, std::uint32_t color, std::uint16_t depth);
    // Room for the `count` vertices of a draw, which the caller fills before
    // the next call.
    ClipVertex* draw(D3DPRIMITIVETYPE type, std::size_t count, const DepthState& depth, bool lastPixel);

    bool empty() const { return m_commands.empty(); }
    // Carries out every command in order, then forgets them all; returns how
    // many lines it rasterized. `left` is what the last frame left in the
    // target, where known, and is made what this one leaves.
    std::size_t execute(RenderTarget& target, FrameKnowledge::Left& left);
    void discard();

private:
    struct Command {
        bool isClear;
        DWORD flags;                // clear
        std::uint32_t color;        // clear
        std::uint16_t depthValue;   // clear
        D3DPRIMITIVETYPE type;      // draw
        DepthState depth;           // draw
        bool lastPixel;             // draw
        std::size_t first, count;   // the rectangles of a clear (none: the whole target), or a draw's vertices
    };

    // How many commands at the start of the list clear the whole of both
    // buffers, and to what; none where a draw or a partial clear comes first.
    std::size_t leadingWholeClears(const RenderTarget& target, std::uint32_t& color, std::uint16_t& depth) const;

    std::vector<Command> m_commands;
    std::vector<D3DRECT> m_rects;
    std::vector<ClipVertex> m_vertices;
};

}  // namespace d3d9
