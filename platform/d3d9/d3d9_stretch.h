// Present's copy of the back buffer onto the client area.
#pragma once

#include <cstdint>
#include <vector>

#include "window_backend.h"

namespace d3d9 {

// Copies a whole source image over the whole target: exactly when the sizes
// match, otherwise by averaging the source area that each target pixel
// covers, so that one-pixel lines stay continuous at any scale (a bilinear
// filter skips them below half size). The weights of each size pair are
// worked out once and kept.
class Stretcher {
public:
    void stretch(const std::uint32_t* source, int sourceWidth, int sourceHeight,
                 const win32::PixelSpan& target);

private:
    // The source pixels under one target pixel along one axis: `count` of them
    // from `first`, with weights in 1/256 that add up to 256.
    struct Footprint {
        int first;
        int count;
        int weights;  // index of the first weight in Axis::weights
    };
    struct Axis {
        int sourceSize = 0;
        int targetSize = 0;
        std::vector<Footprint> footprints;
        std::vector<std::uint32_t> weights;
        void prepare(int source, int target);
    };

    void resampleRow(const std::uint32_t* sourceRow, std::uint32_t* targetRow) const;

    Axis m_columns, m_rows;
    std::vector<std::uint32_t> m_blendedRow;
};

}  // namespace d3d9
