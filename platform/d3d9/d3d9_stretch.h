// Present's copy of the back buffer onto the client area.
#pragma once

#include <cstdint>
#include <vector>

#include "win32_window_backend.h"

namespace d3d9 {

// Copies a whole source image over the whole target, each axis on its own:
// exactly where the sizes match; by repeating source pixels where the target
// is larger (every source pixel shows at least once, so one-pixel lines stay
// whole and sharp); by averaging the source area under each target pixel where
// it is smaller (a line keeps a share of every pixel it crosses, so it stays
// continuous; sampling would skip it below half size). The weights of each size
// pair are worked out once and kept. A target that is part of a larger
// client area gets that part of the whole stretch, and only it is computed.
class Stretcher {
public:
    // Throws std::bad_alloc when a new size's tables do not fit; the
    // stretcher stays usable.
    void stretch(const std::uint32_t* source, int sourceWidth, int sourceHeight,
                 const win32::PixelSpan& target);

private:
    // Target pixel i takes `taps` source pixels from first[i], weighted in
    // 1/256ths that add up to 256 (zero weights pad the shorter footprints).
    struct Axis {
        int sourceSize = 0;
        int targetSize = 0;
        int taps = 0;
        std::vector<int> first;
        std::vector<std::uint32_t> weights;  // taps per target pixel
        void prepare(int source, int target);
        void build(int source, int target);
    };

    void blendRows(const std::uint32_t* source, int width, int targetRow);
    void resampleRow(const std::uint32_t* sourceRow, std::uint32_t* targetRow, int left, int width) const;

    Axis m_columns, m_rows;
    std::vector<std::uint32_t> m_blendedRow, m_redBlue, m_green;
};

}  // namespace d3d9
