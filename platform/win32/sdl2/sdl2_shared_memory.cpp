#include "sdl2_shared_memory.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include "win32_failures.h"

namespace win32 {

SharedMemory mapSharedMemory(std::size_t bytes) {
    const int file = memfd_create("vorlan client area", MFD_CLOEXEC);
    if (file < 0) return {};
    void* pixels = MAP_FAILED;
    if (ftruncate(file, off_t(bytes)) == 0)
        pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (pixels == MAP_FAILED) {
        close(file);
        return {};
    }
    // Asked for all at once, the pages map several times faster than
    // faulted in one at a time by the first frame.
    madvise(pixels, bytes, MADV_POPULATE_WRITE);  // older kernels refuse: no harm
    return {file, static_cast<std::uint32_t*>(pixels)};
}

std::optional<Failure> whyBeyondFileSizeLimit(std::size_t bytes) {
    rlimit limit = {};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= bytes)
        return std::nullopt;
    return failureOf<Why::FileSizeLimitBelowPicture>(unsigned(limit.rlim_cur >> 10), unsigned(bytes >> 10));
}

}  // namespace win32
