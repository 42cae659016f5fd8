// What the X11 put presenter adds to a frame on a screen that is not the
// device's own format: a 1920 x 1080 picture converted row by row, beside a
// plain copy of the same rows (the 24-bit screen's case).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "x11/pixel_converter.h"

namespace {

constexpr int width = 1920, height = 1080;

void convertFrame(benchmark::State& state, const win32::x11::PixelFormat& format) {
    const win32::x11::PixelConverter converter(format);
    std::vector<std::uint32_t> picture(std::size_t(width) * height, 0x00FFFF00);
    const std::size_t rowBytes = converter.rowBytes(width);
    std::vector<std::uint8_t> converted(rowBytes * height);
    for (auto _ : state) {
        for (int row = 0; row < height; ++row)
            converter.convertRow(&picture[std::size_t(row) * width], width, &converted[rowBytes * row]);
        benchmark::DoNotOptimize(converted.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(picture.size()) * 4);
}

void BM_ConvertFrame_24BitCopy(benchmark::State& state) {
    convertFrame(state, {24, 32, 32, 0xFF0000, 0xFF00, 0xFF, true, true});
}
void BM_ConvertFrame_16Bit565(benchmark::State& state) {
    convertFrame(state, {16, 16, 32, 0xF800, 0x07E0, 0x001F, true, true});
}
void BM_ConvertFrame_30Bit(benchmark::State& state) {
    convertFrame(state, {30, 32, 32, 0x3FF00000, 0xFFC00, 0x3FF, true, true});
}

}  // namespace

BENCHMARK(BM_ConvertFrame_24BitCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertFrame_16Bit565)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertFrame_30Bit)->Unit(benchmark::kMillisecond);
