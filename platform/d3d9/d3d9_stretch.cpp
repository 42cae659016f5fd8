#include "d3d9_stretch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace d3d9 {

namespace {

// Two channels share one 32-bit lane (red and blue, 16 bits apart), so each
// source pixel costs two multiplies. Weights add up to 256 and a channel is at
// most 255, so a lane's sum stays below 65536 and never spills into the next.
struct Accumulator {
    std::uint32_t redBlue = 0x00800080;  // 1/2 in each lane: round to nearest
    std::uint32_t green = 0x00008000;

    void add(std::uint32_t pixel, std::uint32_t weight) {
        redBlue += (pixel & 0x00FF00FF) * weight;
        green += ((pixel >> 8) & 0xFF) * weight << 8;
    }
    std::uint32_t result() const { return ((redBlue >> 8) & 0x00FF00FF) | ((green >> 8) & 0xFF00); }
};

}  // namespace

void Stretcher::Axis::prepare(int source, int target) {
    if (source == sourceSize && target == targetSize) return;
    sourceSize = source;
    targetSize = target;
    footprints.clear();
    weights.clear();
    const double scale = double(source) / double(target);  // source pixels per target pixel
    for (int i = 0; i < target; ++i) {
        const double begin = i * scale, end = std::min((i + 1) * scale, double(source));
        const int first = int(std::floor(begin));
        const int last = std::min(int(std::ceil(end)) - 1, source - 1);
        Footprint footprint{first, 0, int(weights.size())};
        // Rounding the running total keeps the sum at exactly 256.
        double covered = 0;
        std::uint32_t given = 0;
        for (int j = first; j <= last; ++j) {
            covered += std::min(end, j + 1.0) - std::max(begin, double(j));
            const auto upTo = std::uint32_t(std::lround(256 * covered / (end - begin)));
            const std::uint32_t weight = upTo - given;
            given = upTo;
            if (weight == 0) {
                if (footprint.count == 0) ++footprint.first;
                continue;
            }
            weights.push_back(weight);
            ++footprint.count;
        }
        footprints.push_back(footprint);
    }
}

void Stretcher::resampleRow(const std::uint32_t* sourceRow, std::uint32_t* targetRow) const {
    const std::uint32_t* weights = m_columns.weights.data();
    for (const Footprint& footprint : m_columns.footprints) {
        const std::uint32_t* from = sourceRow + footprint.first;
        const std::uint32_t* weight = weights + footprint.weights;
        if (footprint.count == 1) {
            *targetRow++ = *from;
            continue;
        }
        Accumulator sum;
        for (int k = 0; k < footprint.count; ++k) sum.add(from[k], weight[k]);
        *targetRow++ = sum.result();
    }
}

void Stretcher::stretch(const std::uint32_t* source, int sourceWidth, int sourceHeight,
                        const win32::PixelSpan& target) {
    if (!target.pixels || target.width <= 0 || target.height <= 0) return;
    const bool sameWidth = sourceWidth == target.width;
    if (!sameWidth) m_columns.prepare(sourceWidth, target.width);
    m_rows.prepare(sourceHeight, target.height);
    m_blendedRow.resize(std::size_t(sourceWidth));

    const Footprint* previous = nullptr;
    for (int y = 0; y < target.height; ++y) {
        std::uint32_t* targetRow = target.pixels + y * target.pitch;
        const Footprint& rows = m_rows.footprints[std::size_t(y)];
        // Enlarging repeats source rows: a row with the same footprint as the
        // one above is the same row.
        if (previous && previous->first == rows.first && previous->count == rows.count &&
            std::equal(&m_rows.weights[std::size_t(rows.weights)],
                       &m_rows.weights[std::size_t(rows.weights + rows.count)],
                       &m_rows.weights[std::size_t(previous->weights)])) {
            std::memcpy(targetRow, targetRow - target.pitch, std::size_t(target.width) * 4);
            continue;
        }
        previous = &rows;

        const std::uint32_t* sourceRow = source + std::size_t(rows.first) * std::size_t(sourceWidth);
        if (rows.count > 1) {
            const std::uint32_t* weight = &m_rows.weights[std::size_t(rows.weights)];
            for (int x = 0; x < sourceWidth; ++x) {
                Accumulator sum;
                for (int k = 0; k < rows.count; ++k)
                    sum.add(sourceRow[std::size_t(k) * std::size_t(sourceWidth) + std::size_t(x)],
                            weight[k]);
                m_blendedRow[std::size_t(x)] = sum.result();
            }
            sourceRow = m_blendedRow.data();
        }
        if (sameWidth)
            std::memcpy(targetRow, sourceRow, std::size_t(sourceWidth) * 4);
        else
            resampleRow(sourceRow, targetRow);
    }
}

}  // namespace d3d9
