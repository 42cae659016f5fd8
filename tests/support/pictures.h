// Pictures in tests: small ones written as text, and any one saved as PNG
// beside a failure so that a person can look at it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace pictures {

constexpr std::uint32_t yellow = 0xFFFF00, black = 0x000000, red = 0xFF0000, green = 0x00FF00,
                        blue = 0x0000FF, white = 0xFFFFFF;

// One character a pixel: '.' the background, '#' the line colour.
Image fromText(const std::vector<std::string>& rows, std::uint32_t line, std::uint32_t background);
std::string toText(const Image& image, std::uint32_t line);

// Writes the picture under the test output folder as NAME.png; the path.
std::string save(const Image& image, const std::string& name);

}  // namespace pictures
