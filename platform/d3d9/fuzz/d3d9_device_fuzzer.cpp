// Random sequences of device calls with random arguments, as a careless or
// hostile caller would make them: the device must answer every one with a
// result code and never read or write outside what it owns. Among them whole
// frames, built as a program builds them, whose pictures are checked too: a
// frame drawn again, after another or straight after itself, shows the same
// pixels.
#include <fuzzer/FuzzedDataProvider.h>

#include <d3d9.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "d3d9_fuzz_frame.h"
#include "d3d9_vertex_buffer.h"
#include "null_backend.h"
#include "win32_platform.h"

namespace {

using namespace d3d9::fuzz;

DWORD anyFvf(FuzzedDataProvider& in) {
    constexpr DWORD usual[] = {0, D3DFVF_XYZ, D3DFVF_XYZ | D3DFVF_DIFFUSE, 0x142};
    return in.ConsumeBool() ? in.PickValueInArray(usual) : in.ConsumeIntegral<DWORD>();
}

// Mostly small values near the interesting ones, sometimes anything at all.
UINT anyCount(FuzzedDataProvider& in) {
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<UINT>(0, 70) : in.ConsumeIntegral<UINT>();
}

// Any value an enum of the platform can hold: they end at 0x7fffffff, and
// casting a larger one into them is the caller's undefined behaviour.
DWORD anyEnumValue(FuzzedDataProvider& in) { return in.ConsumeIntegralInRange<DWORD>(0, 0x7fffffff); }

// A buffer's length: mostly within a few pages of what draws need; now and
// then one the device must refuse, without allocating it.
UINT anyLength(FuzzedDataProvider& in) {
    constexpr UINT refused[] = {0, d3d9::VertexBuffer::maxLength + 1, 0xFFFFFFFFu};
    return in.ConsumeIntegralInRange(0, 15) == 0 ? in.PickValueInArray(refused)
                                                 : in.ConsumeIntegralInRange<UINT>(1, 4 * 4096);
}

// One device on one window of the null desktop, made and given back per input.
struct Session {
    win32::NullWindowBackend desktop;
    HWND window = nullptr;
    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    std::array<IDirect3DVertexBuffer9*, Step::bufferSlots> buffers{};
    bool hasDepthBuffer = false;

    explicit Session(FuzzedDataProvider& in) {
        win32::installBackend(&desktop);
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"Fuzzed";
        RegisterClassExW(&wc);  // once per process; later calls find it there
        const Opening opening = readOpening(in);
        window = CreateWindowExW(0, L"Fuzzed", L"", WS_OVERLAPPEDWINDOW, 0, 0, opening.width, opening.height,
                                 nullptr, nullptr, nullptr, nullptr);
        ShowWindow(window, SW_SHOW);
        direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS parameters = {};
        parameters.Windowed = TRUE;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.EnableAutoDepthStencil = hasDepthBuffer = opening.depthBuffer;
        parameters.AutoDepthStencilFormat = D3DFMT_D16;
        direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                               D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device);
    }
    ~Session() {
        for (IDirect3DVertexBuffer9* buffer : buffers)
            if (buffer) buffer->Release();
        if (device) device->Release();
        if (direct3d) direct3d->Release();
        DestroyWindow(window);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        win32::installBackend(nullptr);
    }

    void dispatchAll() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }

    void step(FuzzedDataProvider& in) {
        const Step step = readStep(in);
        IDirect3DVertexBuffer9*& slot = buffers[step.slot];
        switch (step.kind) {
            case 0: {
                if (slot) slot->Release();
                slot = nullptr;
                device->CreateVertexBuffer(anyLength(in), in.ConsumeIntegral<DWORD>(), anyFvf(in),
                                           D3DPOOL(in.ConsumeIntegralInRange(0, 4)), &slot, nullptr);
                break;
            }
            case 1: {
                if (!slot) break;
                const UINT offset = anyCount(in) * 4, size = anyCount(in) * 4;
                void* data = nullptr;
                if (FAILED(slot->Lock(offset, size, &data, in.ConsumeIntegral<DWORD>()))) break;
                // Fill exactly what was locked: size 0 is all from the offset on.
                D3DVERTEXBUFFER_DESC desc;
                slot->GetDesc(&desc);
                const std::size_t locked = size ? size : desc.Size - offset;
                for (std::size_t at = 0; at + sizeof(float) <= locked; at += sizeof(float)) {
                    const float value = readAnyFloat(in);
                    std::memcpy(static_cast<char*>(data) + at, &value, sizeof(value));
                }
                if (in.ConsumeBool()) slot->Unlock();
                break;
            }
            case 2:
                if (slot) slot->Unlock();
                break;
            case 3:
                device->SetStreamSource(in.ConsumeIntegralInRange<UINT>(0, 2), in.ConsumeBool() ? slot : nullptr,
                                        anyCount(in), in.ConsumeBool() ? 16 : anyCount(in));
                break;
            case 4: device->SetFVF(anyFvf(in)); break;
            case 5: {
                constexpr DWORD usual[] = {256, D3DTS_VIEW, D3DTS_PROJECTION};
                D3DMATRIX matrix;
                for (auto& row : matrix.m)
                    for (float& value : row) value = readAnyFloat(in);
                const DWORD state = in.ConsumeBool() ? in.PickValueInArray(usual) : anyEnumValue(in);
                device->SetTransform(D3DTRANSFORMSTATETYPE(state), in.ConsumeBool() ? &matrix : nullptr);
                break;
            }
            case 6: {
                constexpr DWORD usual[] = {D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_LASTPIXEL, D3DRS_ZFUNC,
                                           D3DRS_ALPHABLENDENABLE, D3DRS_LIGHTING, D3DRS_AMBIENT};
                const DWORD state = in.ConsumeBool() ? in.PickValueInArray(usual) : anyEnumValue(in);
                const DWORD value = in.ConsumeBool() ? in.ConsumeIntegralInRange<DWORD>(0, 9)
                                                     : in.ConsumeIntegral<DWORD>();
                device->SetRenderState(D3DRENDERSTATETYPE(state), value);
                DWORD back = 0;
                device->GetRenderState(D3DRENDERSTATETYPE(state), &back);
                break;
            }
            case 7: {
                std::array<D3DRECT, 3> rects{};
                for (D3DRECT& rect : rects)
                    rect = {in.ConsumeIntegral<LONG>(), in.ConsumeIntegral<LONG>(), in.ConsumeIntegral<LONG>(),
                            in.ConsumeIntegral<LONG>()};
                const DWORD count = in.ConsumeIntegralInRange<DWORD>(0, rects.size());
                device->Clear(count, in.ConsumeBool() ? rects.data() : nullptr,
                              in.ConsumeIntegralInRange<DWORD>(0, 8), in.ConsumeIntegral<D3DCOLOR>(), readAnyFloat(in),
                              in.ConsumeIntegral<DWORD>());
                break;
            }
            case 8: in.ConsumeBool() ? device->BeginScene() : device->EndScene(); break;
            case 9:
                device->DrawPrimitive(D3DPRIMITIVETYPE(in.ConsumeIntegralInRange(0, 7)), anyCount(in), anyCount(in));
                break;
            case 10:
                switch (in.ConsumeIntegralInRange(0, 3)) {
                    case 0: desktop.minimize(window); break;
                    case 1: desktop.restore(window); break;
                    default:
                        desktop.resize(window, {in.ConsumeIntegralInRange(0, 64), in.ConsumeIntegralInRange(0, 64)});
                }
                dispatchAll();
                device->Present(nullptr, nullptr, nullptr, nullptr);
                break;
            case 11:
                if (slot) slot->Release();
                slot = nullptr;
                break;
            case 12: {
                D3DMATRIX matrix;
                device->GetTransform(D3DTRANSFORMSTATETYPE(anyEnumValue(in)), &matrix);
                break;
            }
            case Step::framesAgain: framesAgain(in); break;
        }
    }

    // What the window shows now.
    std::vector<std::uint32_t> shown() const { return desktop.window(window)->pixels; }

    // Two frames built from the input, A and B, each as a program builds one:
    // A, A again (the device may drop it: its buffers hold it), B, A. Every A
    // must show the same pixels.
    void framesAgain(FuzzedDataProvider& in) {
        FramesAgain frames = readFramesAgain(in);
        if (frames.sameClears) frames.b.color = frames.a.color, frames.b.z = frames.a.z;  // only A's lines to undo
        const FrameBuffers a(frames.a, device), b(frames.b, device);
        desktop.restore(window);  // shown, so that what it shows is the frame
        dispatchAll();
        if (!draw(frames.a, a)) return;
        const std::vector<std::uint32_t> first = shown();
        draw(frames.a, a);
        if (shown() != first) __builtin_trap();  // a frame dropped that was not on screen
        draw(frames.b, b);
        draw(frames.a, a);
        if (shown() != first) __builtin_trap();  // the buffers not as A left them, or A drawn otherwise
    }

    // A frame's own vertex buffers, one per slot its draws name, each long
    // enough for the longest of them.
    struct FrameBuffers {
        std::array<IDirect3DVertexBuffer9*, Draw::bufferSlots> slots{};
        std::array<UINT, Draw::bufferSlots> lengths{};
        bool complete = true;  // every slot a draw names has its buffer

        FrameBuffers(const Frame& frame, IDirect3DDevice9* device) {
            for (const Draw& draw : frame.draws)
                lengths[std::size_t(draw.slot)] = std::max(lengths[std::size_t(draw.slot)], UINT(draw.vertices.size()));
            for (std::size_t slot = 0; slot < slots.size(); ++slot) {
                if (lengths[slot] == 0) continue;
                device->CreateVertexBuffer(lengths[slot], 0, frame.fvf, D3DPOOL_MANAGED, &slots[slot], nullptr);
                complete = complete && slots[slot];
            }
        }
        ~FrameBuffers() {
            for (IDirect3DVertexBuffer9* buffer : slots)
                if (buffer) buffer->Release();
        }
        FrameBuffers(const FrameBuffers&) = delete;
        FrameBuffers& operator=(const FrameBuffers&) = delete;
    };

    // False where the frame could not be built (a buffer refused). Each draw
    // fills its buffer just before it, as a program that reuses one buffer
    // for several shapes does; the whole of it, so that a draw reading past
    // its own vertices reads the same in every frame, not what another draw
    // left there.
    bool draw(const Frame& frame, const FrameBuffers& frameBuffers) {
        if (!frameBuffers.complete) return false;
        device->Clear(0, nullptr, D3DCLEAR_TARGET | (hasDepthBuffer ? D3DCLEAR_ZBUFFER : 0), frame.color, frame.z, 0);
        device->BeginScene();
        device->SetFVF(frame.fvf);
        device->SetTransform(D3DTS_VIEW, &frame.view);
        device->SetTransform(D3DTS_PROJECTION, &frame.projection);
        device->SetRenderState(D3DRS_ZFUNC, frame.zFunction);
        device->SetRenderState(D3DRS_LASTPIXEL, frame.lastPixel);
        device->SetRenderState(D3DRS_LIGHTING, frame.lighting);
        for (const Draw& draw : frame.draws) {
            const std::size_t slot = std::size_t(draw.slot);
            IDirect3DVertexBuffer9* const buffer = frameBuffers.slots[slot];
            void* data = nullptr;
            if (FAILED(buffer->Lock(0, 0, &data, 0))) return false;
            std::memcpy(data, draw.vertices.data(), draw.vertices.size());
            std::memset(static_cast<char*>(data) + draw.vertices.size(), 0,
                        frameBuffers.lengths[slot] - draw.vertices.size());
            buffer->Unlock();
            device->SetStreamSource(0, buffer, draw.offset, frame.stride);
            device->SetTransform(D3DTS_WORLD, &draw.world);
            device->DrawPrimitive(draw.type, draw.start, draw.count);
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Session session(in);
    if (!session.device) return 0;
    while (in.remaining_bytes() > 0) session.step(in);
    return 0;
}
