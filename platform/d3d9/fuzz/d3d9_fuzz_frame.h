// The parts of a fuzz input that build whole frames, as the fuzz target reads
// them, and each written back the same way: so that a frame a program really
// draws can be turned into an input (a seed) that draws it again.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <d3d9.h>

#include <cstddef>
#include <vector>

#include "d3d9_fuzz_input_writer.h"

namespace d3d9::fuzz {

// The window and the device the input starts with.
struct Opening {
    int width = 1, height = 1;  // the window's, 1 to 64 each
    bool depthBuffer = false;
    bool operator==(const Opening&) const = default;
};

// Which of the target's buffers a step works on, and what it does.
struct Step {
    static constexpr int bufferSlots = 4;
    static constexpr int kinds = 14;
    static constexpr int framesAgain = kinds - 1;
    int slot = 0;
    int kind = 0;
    bool operator==(const Step&) const = default;
};

// One draw of a frame: the vertices it uploads into its buffer slot first,
// where they start, the world transform and the primitives.
struct Draw {
    static constexpr int bufferSlots = 2;
    int slot = 0;
    std::vector<std::byte> vertices;  // the buffer's whole contents, vertices from `offset` on
    UINT offset = 0;
    D3DPRIMITIVETYPE type = D3DPT_LINELIST;
    UINT start = 0, count = 0;
    D3DMATRIX world = {};
};

// A whole frame as a program builds one: whole clears, a vertex format, the
// view and projection, a few render states, and its draws in order.
struct Frame {
    static constexpr int maxDraws = 4;
    DWORD fvf = D3DFVF_XYZ;
    UINT stride = 12;
    D3DCOLOR color = 0;
    float z = 1.0f;
    DWORD zFunction = D3DCMP_LESSEQUAL, lastPixel = TRUE, lighting = FALSE;
    D3DMATRIX view = {}, projection = {};
    std::vector<Draw> draws;
};

// Two frames drawn A, A, B, A; B with A's clears where asked.
struct FramesAgain {
    Frame a, b;
    bool sameClears = false;
};

// Any float at all, its bits read whole, or one of the values that matter most.
float readAnyFloat(FuzzedDataProvider& in);
void writeAnyFloat(InputWriter& out, float value);

// The identity, zeros, a projection-like scale and offset, or anything.
D3DMATRIX readAnyTransform(FuzzedDataProvider& in);
void writeAnyTransform(InputWriter& out, const D3DMATRIX& matrix);

Opening readOpening(FuzzedDataProvider& in);
void write(InputWriter& out, const Opening& opening);
Step readStep(FuzzedDataProvider& in);
void write(InputWriter& out, const Step& step);
Frame readFrame(FuzzedDataProvider& in);
FramesAgain readFramesAgain(FuzzedDataProvider& in);
// Each throws std::out_of_range for what the target cannot read back: more
// draws or vertices than it reads, another format, a clear depth but 1.
void write(InputWriter& out, const Frame& frame);
void write(InputWriter& out, const FramesAgain& frames);

// Bit for bit, so that a NaN is the same as itself.
bool operator==(const Draw& a, const Draw& b);
bool operator==(const Frame& a, const Frame& b);
bool operator==(const FramesAgain& a, const FramesAgain& b);

}  // namespace d3d9::fuzz
