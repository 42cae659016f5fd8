#include "d3d9_stretch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace d3d9 {

namespace {

// Two channels share one 32-bit lane (red and blue, 16 bits apart), so a tap
// costs two multiplies. Weights add up to 256 and a channel is at most 255,
// so a lane stays below 65536 and never spills into the next.
constexpr std::uint32_t redBlueHalf = 0x00800080, greenHalf = 0x00008000;  // round to nearest

inline std::uint32_t redBlueOf(std::uint32_t pixel) { return pixel & 0x00FF00FF; }
inline std::uint32_t greenOf(std::uint32_t pixel) { return pixel & 0x0000FF00; }
inline std::uint32_t combine(std::uint32_t redBlue, std::uint32_t green) {
    return ((redBlue >> 8) & 0x00FF00FF) | ((green >> 8) & 0x0000FF00);
}

template <int Taps>
void averageRow(const std::uint32_t* source, const int* first, const std::uint32_t* weights,
                std::uint32_t* target, int width, int taps) {
    const int count = Taps > 0 ? Taps : taps;
    for (int x = 0; x < width; ++x, weights += count) {
        const std::uint32_t* from = source + first[x];
        std::uint32_t redBlue = redBlueHalf, green = greenHalf;
        for (int k = 0; k < count; ++k) {
            redBlue += redBlueOf(from[k]) * weights[k];
            green += greenOf(from[k]) * weights[k];
        }
        target[x] = combine(redBlue, green);
    }
}

}  // namespace

void Stretcher::Axis::prepare(int source, int target) {
    if (source == sourceSize && target == targetSize) return;
    // Forgotten until the tables are whole: an allocation that throws half-way
    // must not leave them looking ready for the next present.
    sourceSize = targetSize = 0;
    build(source, target);
    sourceSize = source;
    targetSize = target;
}

// NOTE: in whole numbers: on i386, x87's extended precision made two loops
// disagree on the same expression, and a colour shrunk did not stay that
// colour. Target pixel i covers [i * source, (i + 1) * source), source pixel
// j covers [j * target, (j + 1) * target): every edge is a whole number.
void Stretcher::Axis::build(int source, int target) {
    first.assign(std::size_t(target), 0);
    const std::int64_t s = source, t = target;

    if (target >= source) {
        // Enlarging: the source pixel under each target pixel's centre.
        taps = 1;
        weights.assign(std::size_t(target), 256);
        for (std::int64_t i = 0; i < t; ++i)
            first[std::size_t(i)] = int(std::min((2 * i + 1) * s / (2 * t), s - 1));
        return;
    }

    // Shrinking: each target pixel averages the source interval it covers,
    // as many taps as the widest interval touches.
    taps = 1;
    for (std::int64_t i = 0; i < t; ++i) {
        const std::int64_t begin = i * s, end = begin + s;
        taps = std::max(taps, int((end + t - 1) / t - begin / t));
    }
    weights.assign(std::size_t(target) * std::size_t(taps), 0);
    for (std::int64_t i = 0; i < t; ++i) {
        const std::int64_t begin = i * s, end = begin + s;
        const int from = std::min(int(begin / t), source - taps);  // room for every tap
        first[std::size_t(i)] = from;
        std::uint32_t* weight = &weights[std::size_t(i) * std::size_t(taps)];
        // Rounding the running total (half up) keeps the sum at exactly 256.
        std::int64_t covered = 0;
        std::uint32_t given = 0;
        for (int k = 0; k < taps; ++k) {
            const std::int64_t j = from + k;
            covered += std::max<std::int64_t>(0, std::min(end, (j + 1) * t) - std::max(begin, j * t));
            const auto upTo = std::uint32_t((512 * covered + s) / (2 * s));
            weight[k] = upTo - given;
            given = upTo;
        }
    }
}

// The source rows under target row y, averaged into m_blendedRow. Row by row
// across the whole width, so the loops run over contiguous memory.
void Stretcher::blendRows(const std::uint32_t* source, int width, int y) {
    const std::size_t n = std::size_t(width);
    std::fill_n(m_redBlue.data(), n, redBlueHalf);
    std::fill_n(m_green.data(), n, greenHalf);
    const std::uint32_t* weight = &m_rows.weights[std::size_t(y) * std::size_t(m_rows.taps)];
    for (int k = 0; k < m_rows.taps; ++k) {
        if (weight[k] == 0) continue;
        const std::uint32_t* row = source + std::size_t(m_rows.first[std::size_t(y)] + k) * n;
        const std::uint32_t w = weight[k];
        std::uint32_t* redBlue = m_redBlue.data();
        std::uint32_t* green = m_green.data();
        for (std::size_t x = 0; x < n; ++x) {
            redBlue[x] += redBlueOf(row[x]) * w;
            green[x] += greenOf(row[x]) * w;
        }
    }
    for (std::size_t x = 0; x < n; ++x) m_blendedRow[x] = combine(m_redBlue[x], m_green[x]);
}

void Stretcher::resampleRow(const std::uint32_t* sourceRow, std::uint32_t* targetRow, int left, int width) const {
    const int* first = m_columns.first.data() + left;
    if (m_columns.taps == 1) {
        for (int x = 0; x < width; ++x) targetRow[x] = sourceRow[first[x]];
        return;
    }
    const std::uint32_t* weights = m_columns.weights.data() + std::size_t(left) * std::size_t(m_columns.taps);
    switch (m_columns.taps) {  // the common shrinks, unrolled
        case 2: averageRow<2>(sourceRow, first, weights, targetRow, width, 2); break;
        case 3: averageRow<3>(sourceRow, first, weights, targetRow, width, 3); break;
        case 4: averageRow<4>(sourceRow, first, weights, targetRow, width, 4); break;
        case 5: averageRow<5>(sourceRow, first, weights, targetRow, width, 5); break;
        default: averageRow<0>(sourceRow, first, weights, targetRow, width, m_columns.taps); break;
    }
}

void Stretcher::stretch(const std::uint32_t* source, int sourceWidth, int sourceHeight,
                        const win32::PixelSpan& target) {
    if (!target.pixels || target.width <= 0 || target.height <= 0) return;
    const win32::ClientSize whole = target.wholeSize();
    const bool sameWidth = sourceWidth == whole.width;
    // The same size, whole rows, and rows that follow one another in both:
    // one copy. (Row by row, in WebAssembly, each row is a call out to the
    // browser's copy.)
    if (sameWidth && sourceHeight == whole.height && target.left == 0 && target.width == sourceWidth &&
        target.pitch == sourceWidth) {
        std::memcpy(target.pixels, source + std::size_t(target.top) * std::size_t(sourceWidth),
                    std::size_t(target.height) * std::size_t(sourceWidth) * 4);
        return;
    }
    if (!sameWidth) m_columns.prepare(sourceWidth, whole.width);
    m_rows.prepare(sourceHeight, whole.height);
    const std::size_t width = std::size_t(sourceWidth);
    if (m_rows.taps > 1 && m_blendedRow.size() != width) {
        m_redBlue.resize(width);
        m_green.resize(width);
        m_blendedRow.resize(width);  // last: its size says all three are ready
    }

    for (int y = 0; y < target.height; ++y) {
        std::uint32_t* targetRow = target.pixels + y * target.pitch;
        const int wholeRow = target.top + y;
        const int firstRow = m_rows.first[std::size_t(wholeRow)];
        // Enlarging repeats source rows: the row above is already the answer.
        if (m_rows.taps == 1 && y > 0 && m_rows.first[std::size_t(wholeRow - 1)] == firstRow) {
            std::memcpy(targetRow, targetRow - target.pitch, std::size_t(target.width) * 4);
            continue;
        }
        const std::uint32_t* sourceRow = source + std::size_t(firstRow) * width;
        if (m_rows.taps > 1) {
            blendRows(source, sourceWidth, wholeRow);
            sourceRow = m_blendedRow.data();
        }
        if (sameWidth)
            std::memcpy(targetRow, sourceRow + target.left, std::size_t(target.width) * 4);
        else
            resampleRow(sourceRow, targetRow, target.left, target.width);
    }
}

}  // namespace d3d9
