// Random sequences of device calls with random arguments, as a careless or
// hostile caller would make them: the device must answer every one with a
// result code and never read or write outside what it owns. Among them whole
// frames, built as a program builds them, whose pictures are checked too: a
// frame drawn again, after another or straight after itself, shows the same
// pixels.
#include <fuzzer/FuzzedDataProvider.h>

#include <d3d9.h>

#include <array>
#include <cstring>
#include <vector>

#include "d3d9_vertex_buffer.h"
#include "null_backend.h"
#include "win32_platform.h"

namespace {

constexpr int bufferSlots = 4;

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

float anyFloat(FuzzedDataProvider& in) {
    constexpr float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e30f, -1e30f, 1e-30f,
                                 __builtin_inff(), -__builtin_inff(), __builtin_nanf("")};
    return in.ConsumeBool() ? in.PickValueInArray(special) : in.ConsumeFloatingPoint<float>();
}

// One device on one window of the null desktop, made and given back per input.
struct Session {
    win32::NullWindowBackend desktop;
    HWND window = nullptr;
    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    std::array<IDirect3DVertexBuffer9*, bufferSlots> buffers{};
    bool hasDepthBuffer = false;

    explicit Session(FuzzedDataProvider& in) {
        win32::installBackend(&desktop);
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"Fuzzed";
        RegisterClassExW(&wc);  // once per process; later calls find it there
        window = CreateWindowExW(0, L"Fuzzed", L"", WS_OVERLAPPEDWINDOW, 0, 0,
                                 in.ConsumeIntegralInRange(1, 64), in.ConsumeIntegralInRange(1, 64),
                                 nullptr, nullptr, nullptr, nullptr);
        ShowWindow(window, SW_SHOW);
        direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS parameters = {};
        parameters.Windowed = TRUE;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.EnableAutoDepthStencil = hasDepthBuffer = in.ConsumeBool();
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
        IDirect3DVertexBuffer9*& slot = buffers[in.ConsumeIntegralInRange(0, bufferSlots - 1)];
        switch (in.ConsumeIntegralInRange(0, 13)) {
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
                    const float value = anyFloat(in);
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
                for (float& value : matrix.m[0]) value = anyFloat(in);
                for (int row = 1; row < 4; ++row)
                    for (float& value : matrix.m[row]) value = anyFloat(in);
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
                              in.ConsumeIntegralInRange<DWORD>(0, 8), in.ConsumeIntegral<D3DCOLOR>(), anyFloat(in),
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
                        desktop.resize(window, {in.ConsumeIntegralInRange(0, 256), in.ConsumeIntegralInRange(0, 256)});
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
            case 13: framesAgain(in); break;
        }
    }

    // What the window shows now.
    std::vector<std::uint32_t> shown() const { return desktop.window(window)->pixels; }

    // Two frames built from the input, A and B, each as a program builds one:
    // A, A again (the device may drop it: its buffers hold it), B, A. Every A
    // must show the same pixels.
    void framesAgain(FuzzedDataProvider& in) {
        Frame a(in, *this), b(in, *this);
        if (in.ConsumeBool()) b.color = a.color, b.z = a.z;  // the same clears: only A's lines to undo
        desktop.restore(window);  // shown, so that what it shows is the frame
        dispatchAll();
        if (!a.draw(*this)) return;
        const std::vector<std::uint32_t> first = shown();
        a.draw(*this);
        if (shown() != first) __builtin_trap();  // a frame dropped that was not on screen
        b.draw(*this);
        a.draw(*this);
        if (shown() != first) __builtin_trap();  // the buffers not as A left them, or A drawn otherwise
    }

    // A whole frame: a vertex buffer filled and bound, a format, the clears,
    // the transforms (degenerate ones among them), a few render states, a draw
    // of any type with any start and count, and the present.
    struct Frame {
        std::vector<std::byte> vertices;
        UINT stride, offset, start, count;
        DWORD fvf, clearFlags, zFunction, lastPixel, lighting;
        D3DCOLOR color;
        float z;
        D3DPRIMITIVETYPE type;
        std::array<D3DMATRIX, 3> transforms;  // world, view, projection
        IDirect3DVertexBuffer9* buffer = nullptr;

        Frame(FuzzedDataProvider& in, Session& session) {
            fvf = in.ConsumeBool() ? D3DFVF_XYZ | D3DFVF_DIFFUSE : D3DFVF_XYZ;
            stride = (fvf & D3DFVF_DIFFUSE ? 16 : 12) + 4 * in.ConsumeIntegralInRange<UINT>(0, 2);
            const UINT vertexCount = in.ConsumeIntegralInRange<UINT>(1, 64);
            offset = 4 * in.ConsumeIntegralInRange<UINT>(0, 4);
            vertices.resize(offset + vertexCount * stride + in.ConsumeIntegralInRange<UINT>(0, 64));
            for (std::size_t at = offset; at + stride <= vertices.size(); at += stride) {
                for (int axis = 0; axis < 3; ++axis) {
                    const float value = in.ConsumeBool() ? in.ConsumeFloatingPointInRange<float>(-2, 2) : anyFloat(in);
                    std::memcpy(&vertices[at + 4 * std::size_t(axis)], &value, 4);
                }
                if (fvf & D3DFVF_DIFFUSE) {
                    const D3DCOLOR diffuse = in.ConsumeIntegral<D3DCOLOR>();
                    std::memcpy(&vertices[at + 12], &diffuse, 4);
                }
            }
            constexpr D3DPRIMITIVETYPE types[] = {D3DPT_LINELIST, D3DPT_LINESTRIP, D3DPT_POINTLIST, D3DPT_TRIANGLELIST};
            type = in.ConsumeIntegralInRange(0, 7) < 6 ? types[in.ConsumeIntegralInRange(0, 1)] : in.PickValueInArray(types);
            start = in.ConsumeIntegralInRange<UINT>(0, 4);
            count = in.ConsumeIntegralInRange<UINT>(0, 70);
            // Whole clears of what there is: each frame is its own.
            clearFlags = D3DCLEAR_TARGET | (session.hasDepthBuffer ? D3DCLEAR_ZBUFFER : 0);
            color = in.ConsumeIntegral<D3DCOLOR>();
            z = in.ConsumeBool() ? 1.0f : in.ConsumeFloatingPointInRange<float>(0, 1);
            zFunction = in.ConsumeIntegralInRange<DWORD>(D3DCMP_NEVER, D3DCMP_ALWAYS);
            lastPixel = in.ConsumeBool();
            lighting = in.ConsumeIntegralInRange(0, 3) == 0;
            for (D3DMATRIX& matrix : transforms) matrix = anyTransform(in);
            session.device->CreateVertexBuffer(UINT(vertices.size()), 0, fvf, D3DPOOL_MANAGED, &buffer, nullptr);
        }
        ~Frame() {
            if (buffer) buffer->Release();
        }
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;

        static D3DMATRIX anyTransform(FuzzedDataProvider& in) {
            D3DMATRIX matrix = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
            switch (in.ConsumeIntegralInRange(0, 4)) {
                case 0: break;  // the identity
                case 1: matrix = {};  break;  // all zeros: every vertex at w = 0
                case 2:  // a scale and offset, as projections have
                    matrix._11 = in.ConsumeFloatingPointInRange<float>(-4, 4);
                    matrix._22 = in.ConsumeFloatingPointInRange<float>(-4, 4);
                    matrix._33 = in.ConsumeFloatingPointInRange<float>(-1, 1);
                    matrix._41 = in.ConsumeFloatingPointInRange<float>(-2, 2);
                    matrix._42 = in.ConsumeFloatingPointInRange<float>(-2, 2);
                    matrix._43 = in.ConsumeFloatingPointInRange<float>(-1, 1);
                    break;
                default:  // anything: huge values, infinities, NaN
                    for (float& value : matrix.m[0]) value = anyFloat(in);
                    for (int row = 1; row < 4; ++row)
                        for (float& value : matrix.m[row]) value = anyFloat(in);
            }
            return matrix;
        }

        // False where the frame could not be built (its buffer refused).
        bool draw(Session& session) {
            if (!buffer) return false;
            IDirect3DDevice9* const target = session.device;
            void* data = nullptr;
            if (FAILED(buffer->Lock(0, 0, &data, 0))) return false;
            std::memcpy(data, vertices.data(), vertices.size());
            buffer->Unlock();
            target->Clear(0, nullptr, clearFlags, color, z, 0);
            target->BeginScene();
            target->SetFVF(fvf);
            target->SetStreamSource(0, buffer, offset, stride);
            target->SetTransform(D3DTS_WORLD, &transforms[0]);
            target->SetTransform(D3DTS_VIEW, &transforms[1]);
            target->SetTransform(D3DTS_PROJECTION, &transforms[2]);
            target->SetRenderState(D3DRS_ZFUNC, zFunction);
            target->SetRenderState(D3DRS_LASTPIXEL, lastPixel);
            target->SetRenderState(D3DRS_LIGHTING, lighting);
            target->DrawPrimitive(type, start, count);
            target->EndScene();
            target->Present(nullptr, nullptr, nullptr, nullptr);
            return true;
        }
    };
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Session session(in);
    if (!session.device) return 0;
    while (in.remaining_bytes() > 0) session.step(in);
    return 0;
}
