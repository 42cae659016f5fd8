// Memory a display server maps too: a client area's pixels, in a file of
// their own that the server is handed (MIT-SHM 1.2, wl_shm).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "win32_failures.h"

namespace win32 {

struct SharedMemory {
    int file = -1;  // the caller's to hand over, then close
    std::uint32_t* pixels = nullptr;
};

// `bytes` of it, mapped here; nothing (file -1) where it cannot be had.
SharedMemory mapSharedMemory(std::size_t bytes);

// Why a file of `bytes` is beyond the file-size limit (ulimit -f); none
// where it is within.
std::optional<Failure> whyBeyondFileSizeLimit(std::size_t bytes);

}  // namespace win32
