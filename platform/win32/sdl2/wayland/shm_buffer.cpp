/*
 * Maps shared memory and has the compositor make a wl_buffer of the same bytes. A ShmPixels owns
 * both halves until drop gives them back.
 */
#include "wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <climits>

#include "sdl2_shared_memory.h"

namespace win32::wayland {

Failable<ShmPixels> makeShmPixels(wl_shm* shm, int width, int height, std::uint32_t format) {
    // Widened before multiplying, so that the product is not an int's: 800 x 600 at 4 bytes a
    // pixel is 1,920,000.
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    // A pool's size is a 32-bit int.
    if (bytes > std::size_t(INT32_MAX)) return failureOf<Why::TooLargeForWaylandBuffer>();
    if (std::optional<Failure> beyondLimit = whyBeyondFileSizeLimit(bytes)) return *beyondLimit;
    const auto [file, pixels] = mapSharedMemory(bytes);
    if (file < 0) return failureOf<Why::NoMemoryToShareWithCompositor>();
    // The buffer keeps the pool's memory; the compositor keeps its own mapping.
    wl_shm_pool* pool = wl_shm_create_pool(shm, file, std::int32_t(bytes));
    // libwayland sends a duplicate of the descriptor, and the mapping here outlasts it, so ours
    // can go at once.
    close(file);
    wl_buffer* buffer = pool ? wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, format) : nullptr;
    if (pool) wl_shm_pool_destroy(pool);
    if (!buffer) {
        munmap(pixels, bytes);
        return failureOf<Why::OutOfMemory>();
    }
    return ShmPixels{buffer, pixels, bytes};
}

void drop(ShmPixels& made) {
    if (made.buffer) wl_buffer_destroy(made.buffer);
    if (made.pixels) munmap(made.pixels, made.bytes);
    // Emptied, so that a second drop does nothing.
    made = {};
}

}  // namespace win32::wayland
