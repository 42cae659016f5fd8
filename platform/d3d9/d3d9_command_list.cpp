#include "d3d9_command_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>

namespace d3d9 {

namespace {

// NOTE: WebAssembly without SIMD stores at most 64 bits at a time, and a
// fill of 32-bit pixels compiles to one store a pixel: two a store clear a
// picture in half the time once the browser has optimised it, and in a
// fraction of it before (the first picture's clear). Natively the compiler
// vectorises either form alike.
void fillColor(std::uint32_t* at, std::size_t count, std::uint32_t color) {
    const std::uint64_t two = std::uint64_t{color} << 32 | color;
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2) std::memcpy(at + i, &two, sizeof two);
    if (i < count) at[i] = color;
}

void clearRect(RenderTarget& target, DWORD flags, LONG x1, LONG y1, LONG x2, LONG y2, std::uint32_t color,
               std::uint16_t depth) {
    const LONG left = std::max<LONG>(x1, 0), right = std::min<LONG>(x2, target.width);
    const LONG top = std::max<LONG>(y1, 0), bottom = std::min<LONG>(y2, target.height);
    if (left >= right || top >= bottom) return;
    const std::size_t width = std::size_t(target.width), span = std::size_t(right - left);
    // Whole rows are one run of memory, filled in one go.
    const bool wholeRows = left == 0 && span == width;
    const std::size_t rows = wholeRows ? 1 : std::size_t(bottom - top);
    const std::size_t run = wholeRows ? span * std::size_t(bottom - top) : span;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t at = (std::size_t(top) + row) * width + std::size_t(left);
        if (flags & D3DCLEAR_TARGET) fillColor(target.color.data() + at, run, color);
        if (flags & D3DCLEAR_ZBUFFER) std::fill_n(target.depth.data() + at, run, depth);
    }
}

// Returns whether anything of the line was left to rasterize.
bool drawLine(RenderTarget& target, const ClipVertex& from, const ClipVertex& to, bool lastPixel,
              const DepthState& depth, WrittenPixels& written) {
    ScreenLine line;
    if (!clipToScreen(from, to, target.width, target.height, line)) return false;
    rasterizeLine(target, depth, line.from, line.to, lastPixel && line.endKept, &written);
    return true;
}

}  // namespace

void CommandList::clear(DWORD flags, const D3DRECT* rects, DWORD count, std::uint32_t color, std::uint16_t depth) {
    m_commands.reserve(m_commands.size() + 1);  // so that nothing is half recorded when memory runs out
    const std::size_t first = m_rects.size();
    m_rects.insert(m_rects.end(), rects, rects + count);
    m_commands.push_back({true, flags, color, depth, D3DPT_LINELIST, {}, false, first, count});
}

ClipVertex* CommandList::draw(D3DPRIMITIVETYPE type, std::size_t count, const DepthState& depth, bool lastPixel) {
    m_commands.reserve(m_commands.size() + 1);
    const std::size_t first = m_vertices.size();
    m_vertices.resize(first + count);
    m_commands.push_back({false, 0, 0, 0, type, depth, lastPixel, first, count});
    return m_vertices.data() + first;
}

std::size_t CommandList::leadingWholeClears(const RenderTarget& target, std::uint32_t& color,
                                            std::uint16_t& depth) const {
    bool colorCleared = false, depthCleared = target.depth.empty();
    std::size_t count = 0;
    for (; count < m_commands.size() && !(colorCleared && depthCleared); ++count) {
        const Command& command = m_commands[count];
        if (!command.isClear || command.count != 0) return 0;
        if (command.flags & D3DCLEAR_TARGET) colorCleared = true, color = command.color;
        if (command.flags & D3DCLEAR_ZBUFFER) depthCleared = true, depth = command.depthValue;
    }
    return colorCleared && depthCleared ? count : 0;
}

std::size_t CommandList::execute(RenderTarget& target, FrameKnowledge::Left& left) {
    // NOTE: a frame that clears the whole of both buffers to what the last
    // one cleared them to needs only the pixels the last one's lines wrote
    // set back: the rest hold those values already. A few thousand pixels
    // of the scene's lines then stand for megabytes of clearing.
    std::uint32_t color = 0;
    std::uint16_t depth = 0;
    const std::size_t leading = leadingWholeClears(target, color, depth);
    const bool restore = leading > 0 && left.known && left.color == color &&
                         (target.depth.empty() || left.depth == depth);
    WrittenPixels& written = left.written;
    if (restore) {
        for (const std::uint32_t at : written.at) {
            target.color.data()[at] = color;
            if (!target.depth.empty()) target.depth.data()[at] = depth;
        }
    }
    written.at.clear();
    written.overflowed = false;
    try {
        // Past an eighth of the target, clearing it all costs as little.
        written.at.reserve(std::max<std::size_t>(target.color.size() / 8, 4096));
    } catch (const std::bad_alloc&) {
        // No room to keep the record: the next frame clears it all.
    }

    std::size_t lines = 0;
    for (const Command& command : std::span(m_commands).subspan(restore ? leading : 0)) {
        if (command.isClear) {
            if (command.count == 0)
                clearRect(target, command.flags, 0, 0, target.width, target.height, command.color, command.depthValue);
            for (const D3DRECT& rect : std::span(m_rects).subspan(command.first, command.count))
                clearRect(target, command.flags, rect.x1, rect.y1, rect.x2, rect.y2, command.color, command.depthValue);
            continue;
        }
        const ClipVertex* vertices = m_vertices.data() + command.first;
        // A strip is a run of separate lines; the joints are drawn twice, to the same effect.
        const std::size_t step = command.type == D3DPT_LINELIST ? 2 : 1;
        for (std::size_t i = 0; i + 1 < command.count; i += step)
            lines += drawLine(target, vertices[i], vertices[i + 1], command.lastPixel, command.depth, written);
    }
    // Known exactly where the frame was its whole clears and then draws alone.
    left.known = leading > 0 && !written.overflowed &&
                 std::none_of(m_commands.begin() + std::ptrdiff_t(leading), m_commands.end(),
                              [](const Command& command) { return command.isClear; });
    left.color = color;
    left.depth = depth;
    discard();
    return lines;
}

void CommandList::discard() {
    m_commands.clear();
    m_rects.clear();
    m_vertices.clear();
}

}  // namespace d3d9
