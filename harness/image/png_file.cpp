/*
 * Packs 0x00RRGGBB pixels into three bytes each, red first, and hands them to libpng's simplified
 * API, which writes the file in one call.
 */
#include "png_file.h"

#include <png.h>

#include <cstring>

bool writePng(const Image& image, const std::string& path, std::string& error) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (std::uint32_t pixel : image.pixels) {
        rgb.push_back(std::uint8_t(pixel >> 16));
        rgb.push_back(std::uint8_t(pixel >> 8));
        rgb.push_back(std::uint8_t(pixel));
    }
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGB;
    // A row stride of zero means rows without padding, as `rgb` holds them.
    if (!png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}
