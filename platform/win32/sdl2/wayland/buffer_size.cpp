#include "wayland/buffer_size.h"

#include <algorithm>
#include <cmath>

namespace win32::wayland {

ClientSize bufferSizeFor(ClientSize window, ClientSize outputs) {
    if (outputs.width <= 0 || outputs.height <= 0) return window;
    if (window.width <= outputs.width && window.height <= outputs.height) return window;
    const double shrink = std::max(double(window.width) / outputs.width, double(window.height) / outputs.height);
    // A sliver of a window keeps a pixel of its narrow side.
    return {std::clamp(int(std::lround(window.width / shrink)), 1, outputs.width),
            std::clamp(int(std::lround(window.height / shrink)), 1, outputs.height)};
}

}  // namespace win32::wayland
