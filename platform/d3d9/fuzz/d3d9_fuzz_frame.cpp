/*
 * Turns fuzz input into windows, steps and frames, and turns such values back into input. Each
 * reader has a writer that must emit the same choices with the same ranges in the same order; a
 * change to one side alone makes written inputs read back as something else. Frames nest: a
 * frame's format and stride are settled first, because reading and writing its draws depends on
 * them. What a reader could not produce is refused by require, and the comparisons at the end work
 * on bits, so a round trip can be checked even with NaN.
 */
#include "d3d9_fuzz_frame.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace d3d9::fuzz {

namespace {

// Inputs hold positions in this table, so reordering it or changing its length alters what
// existing inputs mean.
constexpr float specialFloats[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e30f, -1e30f, 1e-30f,
                                   __builtin_inff(), -__builtin_inff(), __builtin_nanf("")};

// The two line types must stay first: readDraw picks a line by index 0 or 1, and writeDraw writes
// all four indices as plain numbers.
constexpr D3DPRIMITIVETYPE drawnTypes[] = {D3DPT_LINELIST, D3DPT_LINESTRIP, D3DPT_POINTLIST, D3DPT_TRIANGLELIST};
// Lines seven times in eight: they are what the device rasterizes.
constexpr int typeChoices = 8, lineChoices = 6;

constexpr int maxWindowSide = 64;
// Counts may run past the vertices on purpose: a draw may ask for 70 primitives from a buffer of a
// single vertex.
constexpr UINT maxVertices = 64, maxOffsetWords = 4, maxSlack = 64, maxStart = 4, maxCount = 70;
// The identity, zeros, a scale and offset, and (the rest) anything.
constexpr int transformChoices = 5, anyTransform = 3;

// Three floats of position, then four bytes of colour if the format has it.
UINT vertexSize(DWORD fvf) { return fvf & D3DFVF_DIFFUSE ? 16 : 12; }

void require(bool holds, const char* what) {
    if (!holds) throw std::out_of_range(what);
}

float readCoordinate(FuzzedDataProvider& in) {
    return in.ConsumeBool() ? in.ConsumeFloatingPointInRange<float>(-2, 2) : readAnyFloat(in);
}

// Every coordinate by its bits: the in-range path cannot give every float.
void writeCoordinate(InputWriter& out, float value) {
    out.boolean(false);
    writeAnyFloat(out, value);
}

Draw readDraw(FuzzedDataProvider& in, const Frame& frame) {
    Draw draw;
    draw.slot = in.ConsumeIntegralInRange(0, Draw::bufferSlots - 1);
    const UINT vertexCount = in.ConsumeIntegralInRange<UINT>(1, maxVertices);
    draw.offset = 4 * in.ConsumeIntegralInRange<UINT>(0, maxOffsetWords);
    // resize fills with zeros, so the bytes before the offset, the padding between vertices and
    // the tail stay zero; writeDraw relies on this.
    draw.vertices.resize(draw.offset + vertexCount * frame.stride + in.ConsumeIntegralInRange<UINT>(0, maxSlack));
    // Slack long enough for whole vertices is filled with them too: stride 12, offset 0, one
    // vertex and 30 bytes of slack make 42 bytes, which is three vertices and 6 zero bytes.
    for (std::size_t at = draw.offset; at + frame.stride <= draw.vertices.size(); at += frame.stride) {
        for (int axis = 0; axis < 3; ++axis) {
            const float value = readCoordinate(in);
            std::memcpy(&draw.vertices[at + 4 * std::size_t(axis)], &value, 4);
        }
        if (frame.fvf & D3DFVF_DIFFUSE) {
            const D3DCOLOR diffuse = in.ConsumeIntegral<D3DCOLOR>();
            std::memcpy(&draw.vertices[at + 12], &diffuse, 4);
        }
    }
    // 0 to 5 choose between the two line types; 6 and 7 choose among all four, half of them lines,
    // so 6/8 + 1/8 of the draws are lines.
    const bool line = in.ConsumeIntegralInRange(0, typeChoices - 1) < lineChoices;
    draw.type = line ? drawnTypes[in.ConsumeIntegralInRange(0, 1)] : in.PickValueInArray(drawnTypes);
    draw.start = in.ConsumeIntegralInRange<UINT>(0, maxStart);
    draw.count = in.ConsumeIntegralInRange<UINT>(0, maxCount);
    draw.world = readAnyTransform(in);
    return draw;
}

// Expects a frame whose format and stride write has already checked, since it divides by the
// stride.
void writeDraw(InputWriter& out, const Frame& frame, const Draw& draw) {
    require(draw.offset % 4 == 0 && draw.vertices.size() >= draw.offset, "an offset the target does not read");
    const std::size_t bytes = draw.vertices.size() - draw.offset;
    // The split between vertices and slack is worked out afresh, not remembered: 42 bytes at
    // stride 12 are written as three vertices and slack 6, which reads back as the same buffer.
    const std::size_t vertexCount = bytes / frame.stride, slack = bytes % frame.stride;
    require(vertexCount >= 1 && vertexCount <= std::size_t(maxVertices), "a vertex count the target does not read");
    out.integralInRange(draw.slot, 0, Draw::bufferSlots - 1);
    out.integralInRange<UINT>(UINT(vertexCount), 1, maxVertices);
    out.integralInRange<UINT>(draw.offset / 4, 0, maxOffsetWords);
    out.integralInRange<UINT>(UINT(slack), 0, maxSlack);
    const UINT size = vertexSize(frame.fvf);
    for (std::size_t at = 0; at < draw.vertices.size(); ++at) {  // what the target leaves zero
        // True for the bytes readDraw fills from the input. With offset 4, stride 20 and size 16,
        // bytes 4 to 19 are read and 20 to 23 are padding; a nonzero byte there would be lost, so
        // it is refused.
        const bool read = at >= draw.offset && at < draw.offset + vertexCount * frame.stride &&
                          (at - draw.offset) % frame.stride < size;
        require(read || draw.vertices[at] == std::byte{0}, "bytes the target leaves zero are not");
    }
    for (std::size_t at = draw.offset; at + frame.stride <= draw.vertices.size(); at += frame.stride) {
        for (int axis = 0; axis < 3; ++axis) {
            float value;
            std::memcpy(&value, &draw.vertices[at + 4 * std::size_t(axis)], 4);
            writeCoordinate(out, value);
        }
        if (frame.fvf & D3DFVF_DIFFUSE) {
            D3DCOLOR diffuse;
            std::memcpy(&diffuse, &draw.vertices[at + 12], 4);
            out.integral<D3DCOLOR>(diffuse);
        }
    }
    // The first number sends readDraw down the right branch: 0 is below lineChoices, and
    // lineChoices itself is the lowest value that leads to the pick among all four types.
    switch (draw.type) {
        case D3DPT_LINELIST:
        case D3DPT_LINESTRIP:
            out.integralInRange(0, 0, typeChoices - 1);
            out.integralInRange(draw.type == D3DPT_LINELIST ? 0 : 1, 0, 1);
            break;
        case D3DPT_POINTLIST:
        case D3DPT_TRIANGLELIST:
            out.integralInRange(lineChoices, 0, typeChoices - 1);
            out.pick(draw.type == D3DPT_POINTLIST ? 2 : 3, std::size(drawnTypes));
            break;
        default: require(false, "a primitive type the target does not draw");
    }
    out.integralInRange<UINT>(draw.start, 0, maxStart);
    out.integralInRange<UINT>(draw.count, 0, maxCount);
    writeAnyTransform(out, draw.world);
}

// Comparing floats with == would make a NaN differ from itself and -0.0 equal 0.0.
bool sameBits(const D3DMATRIX& a, const D3DMATRIX& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

}  // namespace

float readAnyFloat(FuzzedDataProvider& in) {
    if (in.ConsumeBool()) return in.PickValueInArray(specialFloats);
    return std::bit_cast<float>(in.ConsumeIntegral<std::uint32_t>());
}

void writeAnyFloat(InputWriter& out, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    // Compared as bits, so that -0.0 does not become the entry for 0.0 and a NaN finds its entry
    // only if its payload matches too.
    for (std::size_t at = 0; at < std::size(specialFloats); ++at)
        if (std::bit_cast<std::uint32_t>(specialFloats[at]) == bits) {  // the shorter way, where there is one
            out.boolean(true);
            out.pick(at, std::size(specialFloats));
            return;
        }
    out.boolean(false);
    out.integral(bits);
}

D3DMATRIX readAnyTransform(FuzzedDataProvider& in) {
    // Case 2 changes only some elements of this identity; _44 stays 1 and the rest of the fourth
    // column 0, so w remains 1.
    D3DMATRIX matrix = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    switch (in.ConsumeIntegralInRange(0, transformChoices - 1)) {
        case 0: break;  // the identity
        case 1: matrix = {}; break;  // all zeros: every vertex at w = 0
        case 2:  // a scale and offset, as projections have
            matrix._11 = in.ConsumeFloatingPointInRange<float>(-4, 4);
            matrix._22 = in.ConsumeFloatingPointInRange<float>(-4, 4);
            matrix._33 = in.ConsumeFloatingPointInRange<float>(-1, 1);
            matrix._41 = in.ConsumeFloatingPointInRange<float>(-2, 2);
            matrix._42 = in.ConsumeFloatingPointInRange<float>(-2, 2);
            matrix._43 = in.ConsumeFloatingPointInRange<float>(-1, 1);
            break;
        default:  // anything: huge values, infinities, NaN
            for (auto& row : matrix.m)
                for (float& value : row) value = readAnyFloat(in);
    }
    return matrix;
}

void writeAnyTransform(InputWriter& out, const D3DMATRIX& matrix) {
    // Even an identity is written as sixteen floats, since this choice can hold every matrix
    // exactly. It must keep reaching the default case of readAnyTransform.
    out.integralInRange(anyTransform, 0, transformChoices - 1);
    for (const auto& row : matrix.m)
        for (const float value : row) writeAnyFloat(out, value);
}

Opening readOpening(FuzzedDataProvider& in) {
    Opening opening;
    opening.width = in.ConsumeIntegralInRange(1, maxWindowSide);
    opening.height = in.ConsumeIntegralInRange(1, maxWindowSide);
    opening.depthBuffer = in.ConsumeBool();
    return opening;
}

void write(InputWriter& out, const Opening& opening) {
    out.integralInRange(opening.width, 1, maxWindowSide);
    out.integralInRange(opening.height, 1, maxWindowSide);
    out.boolean(opening.depthBuffer);
}

Step readStep(FuzzedDataProvider& in) {
    Step step;
    // The slot is consumed for every kind of step, even for framesAgain, which does not use it.
    step.slot = in.ConsumeIntegralInRange(0, Step::bufferSlots - 1);
    step.kind = in.ConsumeIntegralInRange(0, Step::kinds - 1);
    return step;
}

void write(InputWriter& out, const Step& step) {
    out.integralInRange(step.slot, 0, Step::bufferSlots - 1);
    out.integralInRange(step.kind, 0, Step::kinds - 1);
}

Frame readFrame(FuzzedDataProvider& in) {
    Frame frame;
    frame.fvf = in.ConsumeBool() ? D3DFVF_XYZ | D3DFVF_DIFFUSE : D3DFVF_XYZ;
    // Up to two unused words follow each vertex, so a coloured one has stride 16, 20 or 24.
    frame.stride = vertexSize(frame.fvf) + 4 * in.ConsumeIntegralInRange<UINT>(0, 2);
    frame.color = in.ConsumeIntegral<D3DCOLOR>();
    frame.z = in.ConsumeBool() ? 1.0f : in.ConsumeFloatingPointInRange<float>(0, 1);
    frame.zFunction = in.ConsumeIntegralInRange<DWORD>(D3DCMP_NEVER, D3DCMP_ALWAYS);
    frame.lastPixel = in.ConsumeBool();
    // Lit one time in four: only 0 means on.
    frame.lighting = in.ConsumeIntegralInRange(0, 3) == 0;
    frame.view = readAnyTransform(in);
    frame.projection = readAnyTransform(in);
    const int draws = in.ConsumeIntegralInRange(1, Frame::maxDraws);
    // readDraw uses the frame's format and stride, so both must be set by now.
    for (int i = 0; i < draws; ++i) frame.draws.push_back(readDraw(in, frame));
    return frame;
}

void write(InputWriter& out, const Frame& frame) {
    require(frame.fvf == D3DFVF_XYZ || frame.fvf == (D3DFVF_XYZ | D3DFVF_DIFFUSE),
            "a vertex format the target does not read");
    const UINT size = vertexSize(frame.fvf);
    require(frame.stride >= size && frame.stride <= size + 8 && frame.stride % 4 == 0,
            "a stride the target does not read");
    // Only the branch that gives exactly 1 is written below; the other reads a float from a range,
    // which cannot give every value back.
    require(frame.z == 1.0f, "a clear depth other than 1");
    // These are DWORDs but are read as a yes or no, so a 2 would come back as 1.
    require(frame.lastPixel <= 1 && frame.lighting <= 1, "a render state the target does not read");
    require(!frame.draws.empty() && frame.draws.size() <= Frame::maxDraws,
            "a number of draws the target does not read");
    out.boolean(frame.fvf & D3DFVF_DIFFUSE);
    out.integralInRange<UINT>((frame.stride - size) / 4, 0, 2);
    out.integral<D3DCOLOR>(frame.color);
    out.boolean(true);
    out.integralInRange<DWORD>(frame.zFunction, D3DCMP_NEVER, D3DCMP_ALWAYS);
    out.boolean(frame.lastPixel);
    // 1 stands for off here; 2 and 3 would read back the same.
    out.integralInRange(frame.lighting ? 0 : 1, 0, 3);
    writeAnyTransform(out, frame.view);
    writeAnyTransform(out, frame.projection);
    out.integralInRange(int(frame.draws.size()), 1, Frame::maxDraws);
    for (const Draw& draw : frame.draws) writeDraw(out, frame, draw);
}

FramesAgain readFramesAgain(FuzzedDataProvider& in) {
    // Braces evaluate their initializers left to right, so A is consumed before B, the order in
    // which write emits them.
    FramesAgain frames{readFrame(in), readFrame(in), false};
    frames.sameClears = in.ConsumeBool();
    return frames;
}

void write(InputWriter& out, const FramesAgain& frames) {
    write(out, frames.a);
    write(out, frames.b);
    // Only the flag is written; B keeps its own clear values here, and whoever draws the frames
    // applies A's.
    out.boolean(frames.sameClears);
}

// The vertices are compared as whole buffers, so bytes before the offset and in the tail count as
// well.
bool operator==(const Draw& a, const Draw& b) {
    return a.slot == b.slot && a.vertices == b.vertices && a.offset == b.offset && a.type == b.type &&
           a.start == b.start && a.count == b.count && sameBits(a.world, b.world);
}

bool operator==(const Frame& a, const Frame& b) {
    // z is compared by its bits like the matrices, and the draws in order through the operator
    // above.
    return a.fvf == b.fvf && a.stride == b.stride && a.color == b.color &&
           std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z) && a.zFunction == b.zFunction &&
           a.lastPixel == b.lastPixel && a.lighting == b.lighting && sameBits(a.view, b.view) &&
           sameBits(a.projection, b.projection) && a.draws == b.draws;
}

bool operator==(const FramesAgain& a, const FramesAgain& b) {
    return a.a == b.a && a.b == b.b && a.sameClears == b.sameClears;
}

}  // namespace d3d9::fuzz
