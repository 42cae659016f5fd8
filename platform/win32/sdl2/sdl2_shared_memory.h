// Memory a display server maps too: a client area's pixels, in a file of
// their own that the server is handed (MIT-SHM 1.2, wl_shm).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace win32 {

struct SharedMemory {
    int file = -1;  // the caller's to hand over, then close
    std::uint32_t* pixels = nullptr;
};

// `bytes` of it, mapped here; nothing (file -1) where it cannot be had.
SharedMemory mapSharedMemory(std::size_t bytes);

// Whether a file of `bytes` is within the file-size limit (ulimit -f); why
// not in `error`.
bool withinFileSizeLimit(std::size_t bytes, std::string& error);

}  // namespace win32
