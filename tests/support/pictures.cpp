/*
 * Turns small pictures into rows of characters and back, so that a test can compare them as
 * strings, and writes a picture to disk for a failure message to name.
 */
#include "pictures.h"

#include <filesystem>

#include "png_file.h"

namespace pictures {

Image fromText(const std::vector<std::string>& rows, std::uint32_t line, std::uint32_t background) {
    // The first row alone sets the width, so every row must be as long.
    Image image{int(rows.empty() ? 0 : rows[0].size()), int(rows.size()), {}};
    for (const std::string& row : rows)
        for (char c : row) image.pixels.push_back(c == '#' ? line : background);
    return image;
}

std::string toText(const Image& image, std::uint32_t line) {
    std::string text;
    // The break comes before each row, never after the last: "\n#.\n.#".
    for (int y = 0; y < image.height; ++y) {
        text += '\n';
        for (int x = 0; x < image.width; ++x) text += image.at(x, y) == line ? '#' : '.';
    }
    return text;
}

std::string save(const Image& image, const std::string& name) {
    std::filesystem::create_directories(TEST_OUTPUT_DIR);
    const std::string path = std::string(TEST_OUTPUT_DIR) + "/" + name + ".png";
    std::string error;
    return writePng(image, path, error) ? path : "(not saved: " + error + ")";
}

}  // namespace pictures
