// Random sequences of device calls with random arguments, as a careless or
// hostile caller would make them: the device must answer every one with a
// result code and never read or write outside what it owns.
#include <fuzzer/FuzzedDataProvider.h>

#include <d3d9.h>

#include <array>
#include <cstring>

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
        parameters.EnableAutoDepthStencil = in.ConsumeBool();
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
        switch (in.ConsumeIntegralInRange(0, 12)) {
            case 0: {
                if (slot) slot->Release();
                slot = nullptr;
                const UINT length = in.ConsumeBool() ? in.ConsumeIntegralInRange<UINT>(0, 2048)
                                                     : in.ConsumeIntegral<UINT>();
                device->CreateVertexBuffer(length, in.ConsumeIntegral<DWORD>(), anyFvf(in),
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
        }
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
