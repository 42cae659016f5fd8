// A Wayland window's buffers: how many pixels its picture is drawn in (pixel
// for pixel wherever the outputs could show it all, and no more than they
// have where they could not, its shape kept), and in what format.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>

#include "wayland/buffer_size.h"
#include "wayland/pixel_format.h"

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
        const ClientSize size = win32::wayland::bufferSizeFor(window, outputs);
        EXPECT_EQ(size.width, drawn.width);
        EXPECT_EQ(size.height, drawn.height);
    }
}

// The format a buffer is made in must read the device's words, as either
// kind of machine stores them, back as the colours drawn: wl_shm's formats
// are little-endian, channels named from the most significant bits down.
TEST(WaylandBufferFormat, ReadsTheDevicesWordsAsDrawnOnEitherByteOrder) {
    constexpr std::uint32_t drawn = 0x00C08040;  // red C0, green 80, blue 40
    for (const std::endian host : {std::endian::little, std::endian::big}) {
        SCOPED_TRACE(host == std::endian::little ? "little-endian" : "big-endian");
        std::array<std::uint8_t, 4> stored{};  // the word as the host keeps it in the buffer
        for (int byte = 0; byte < 4; ++byte)
            stored[std::size_t(byte)] = std::uint8_t(drawn >> (host == std::endian::little ? 8 * byte : 24 - 8 * byte));
        const std::uint32_t read = stored[0] | stored[1] << 8 | stored[2] << 16 | std::uint32_t(stored[3]) << 24;
        const std::uint32_t format = win32::wayland::shmFormatFor(host);
        ASSERT_TRUE(format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_BGRX8888) << format;
        const int redShift = format == WL_SHM_FORMAT_XRGB8888 ? 16 : 8;
        const int greenShift = format == WL_SHM_FORMAT_XRGB8888 ? 8 : 16;
        const int blueShift = format == WL_SHM_FORMAT_XRGB8888 ? 0 : 24;
        EXPECT_EQ((read >> redShift) & 0xFF, 0xC0u);
        EXPECT_EQ((read >> greenShift) & 0xFF, 0x80u);
        EXPECT_EQ((read >> blueShift) & 0xFF, 0x40u);
    }
}

}  // namespace
