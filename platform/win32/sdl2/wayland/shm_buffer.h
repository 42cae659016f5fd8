// A buffer of memory shared with the compositor (wl_shm), mapped here for
// its pixels: what the presenter draws the picture in, and the frame its
// pieces.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win32_failures.h"

struct wl_buffer;
struct wl_shm;

namespace win32::wayland {

struct ShmPixels {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    std::size_t bytes = 0;
};

// `width` x `height` words in `format`, a row after the other; why not
// where it cannot be made (past a pool's 32-bit size or the file-size
// limit, no memory to share).
Failable<ShmPixels> makeShmPixels(wl_shm* shm, int width, int height, std::uint32_t format);

// The buffer destroyed and its memory unmapped; nothing for none.
void drop(ShmPixels& made);

}  // namespace win32::wayland
