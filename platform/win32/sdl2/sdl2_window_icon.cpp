#include "sdl2_window_icon.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace win32 {

// The Windows icon file's bytes, built in (sdl2_icon_data.cpp, made by CMake).
extern const unsigned char programIcon[];
extern const std::size_t programIconSize;

namespace {

constexpr int wantedSize = 64;  // what window managers and taskbars show best

std::uint32_t read32(const unsigned char* at) { return at[0] | at[1] << 8 | at[2] << 16 | std::uint32_t(at[3]) << 24; }
std::uint16_t read16(const unsigned char* at) { return std::uint16_t(at[0] | at[1] << 8); }

// The icon's 64 x 64 picture as 0xAARRGGBB rows from the top; none where the
// file has no such uncompressed 32-bit bitmap.
std::vector<std::uint32_t> pictureOfTheWantedSize() {
    const unsigned char* file = programIcon;
    if (programIconSize < 6 || read16(file + 2) != 1) return {};
    const int count = read16(file + 4);
    for (int i = 0; i < count; ++i) {
        const unsigned char* entry = file + 6 + 16 * i;
        if (std::size_t(entry + 16 - file) > programIconSize) return {};
        if (entry[0] != wantedSize || entry[1] != wantedSize || read16(entry + 6) != 32) continue;
        const std::size_t offset = read32(entry + 12), size = read32(entry + 8);
        // A BITMAPINFOHEADER, then the colours bottom row first (the mask after them is not needed).
        constexpr std::size_t header = 40, pixels = std::size_t(wantedSize) * wantedSize * 4;
        if (offset + size > programIconSize || size < header + pixels) return {};
        const unsigned char* bitmap = file + offset;
        if (read32(bitmap) != header || read16(bitmap + 14) != 32 || read32(bitmap + 16) != 0) return {};
        std::vector<std::uint32_t> picture(std::size_t(wantedSize) * wantedSize);
        for (int row = 0; row < wantedSize; ++row)
            std::memcpy(&picture[std::size_t(row) * wantedSize],
                        bitmap + header + std::size_t(wantedSize - 1 - row) * wantedSize * 4, wantedSize * 4);
        return picture;
    }
    return {};
}

}  // namespace

void setWindowIcon(SDL_Window* window) {
    std::vector<std::uint32_t> picture = pictureOfTheWantedSize();
    if (picture.empty()) return;  // a window without its icon is still the window
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(picture.data(), wantedSize, wantedSize, 32,
                                                           wantedSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace win32
