// How many pixels a Wayland window's picture is drawn in: pixel for pixel
// wherever the outputs could show it all, and no more than they have where
// they could not, its shape kept.
#include <gtest/gtest.h>

#include "sdl2_wayland_buffer_size.h"

namespace {

using win32::ClientSize;

TEST(WaylandBufferSize, IsTheWindowsOwnOrFitsTheOutputsInItsShape) {
    const struct {
        const char* name;
        ClientSize window, outputs, drawn;
    } cases[] = {
        {"within the outputs", {800, 600}, {1024, 768}, {800, 600}},
        {"exactly the outputs", {1024, 768}, {1024, 768}, {1024, 768}},
        {"twice the outputs", {800, 600}, {400, 300}, {400, 300}},
        {"square, far larger", {16000, 16000}, {1280, 1024}, {1024, 1024}},
        {"too wide only", {2560, 600}, {1280, 1024}, {1280, 300}},
        {"too tall only", {800, 4096}, {1280, 1024}, {200, 1024}},
        {"a sliver keeps a pixel", {100000, 3}, {1000, 1000}, {1000, 1}},
        {"outputs of no known size", {16000, 16000}, {0, 0}, {16000, 16000}},
    };
    for (const auto& [name, window, outputs, drawn] : cases) {
        SCOPED_TRACE(name);
        const ClientSize size = win32::bufferSizeFor(window, outputs);
        EXPECT_EQ(size.width, drawn.width);
        EXPECT_EQ(size.height, drawn.height);
    }
}

}  // namespace
