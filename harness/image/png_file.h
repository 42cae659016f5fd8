// A picture as a PNG file, for people to look at.
#pragma once

#include <string>

#include "image.h"

// Writes an 8-bit RGB PNG; false with the reason in `error`.
bool writePng(const Image& image, const std::string& path, std::string& error);
