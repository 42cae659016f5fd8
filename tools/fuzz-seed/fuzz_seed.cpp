// Writes the program's own frame as an input of the device's fuzz target:
// the scene drawn on the null window backend through a recorder, then
// written as the target reads a pair of frames (the scene, and its axes
// alone), and read back to prove it reads as written.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <exception>
#include <fstream>

#include "d3d9_fuzz_frame.h"
#include "frame_recorder.h"
#include "graphics/device.h"
#include "offscreen_scene.h"

using namespace d3d9::fuzz;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT  (the scene's frame as a fuzz input)\n", argv[0]);
        return 2;
    }
    try {
        // The fuzz target's windows are small: the scene's proportions, at 64 x 48.
        const Opening opening{64, 48, true};  // the program's device has a depth buffer
        OffscreenScene scene(opening.width, opening.height);
        IDirect3DDevice9* const real = device;
        FrameRecorder recorder(real);
        device = &recorder;
        scene.drawFrame();
        device = real;

        FramesAgain frames{recorder.frame(), recorder.frame(), true};
        frames.b.draws.resize(1);  // the axes: A's outlines are what B must undo
        const Step step{0, Step::framesAgain};
        InputWriter out;
        write(out, opening);
        write(out, step);
        write(out, frames);
        const std::vector<std::uint8_t> input = out.input();

        FuzzedDataProvider in(input.data(), input.size());
        const Opening openingRead = readOpening(in);
        const Step stepRead = readStep(in);
        if (!(openingRead == opening && stepRead == step && readFramesAgain(in) == frames &&
              in.remaining_bytes() == 0)) {
            std::fprintf(stderr, "%s: the input does not read back as it was written\n", argv[0]);
            return 1;
        }
        std::ofstream file(argv[1], std::ios::binary);
        file.write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
        if (!file.flush()) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
            return 1;
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", argv[0], failure.what());
        return 1;
    }
    return 0;
}
