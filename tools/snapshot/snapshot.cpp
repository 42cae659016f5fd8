// Renders the scene as the program shows it in a client area of a given size
// (back buffer 800 x 600, the projection for that size, presented stretched)
// and writes the picture as a PNG file. The program itself writes no files.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "offscreen_scene.h"
#include "png_file.h"

int main(int argc, char** argv) {
    int width = 800, height = 600;
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: %s OUTPUT.png [WIDTHxHEIGHT]  (client size, default 800x600)\n", argv[0]);
        return 0;
    }
    // A name that starts with a dash is an option mistyped, not a file to write.
    if (argc < 2 || argc > 3 || argv[1][0] == '-' ||
        (argc == 3 && (std::sscanf(argv[2], "%dx%d", &width, &height) != 2 || width < 1 ||
                       height < 1 || width > 8192 || height > 8192))) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [WIDTHxHEIGHT]  (client size, default 800x600)\n",
                     argv[0]);
        return 2;
    }
    try {
        OffscreenScene scene;
        scene.resizeClient(width, height);
        scene.drawFrame();
        std::string error;
        if (!writePng(scene.presented(), argv[1], error)) {
            std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[1], error.c_str());
            return 1;
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", argv[0], failure.what());
        return 1;
    }
    return 0;
}
