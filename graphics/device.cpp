/*
 * Creates, resets and releases the Direct3D object and its device, which other code reaches
 * through two globals. startDirect3D must succeed before resetDirect3D, which calls through the
 * device unchecked and reuses the parameters stored at creation. Both end by turning lighting off,
 * so drawing finds it off after either.
 */
#include "graphics/device.h"

IDirect3D9* direct3d = nullptr;
IDirect3DDevice9* device = nullptr;

namespace {

// The device's presentation parameters as CreateDevice completed them,
// kept for Reset.
D3DPRESENT_PARAMETERS presentation = {};

void turnLightingOff() { device->SetRenderState(D3DRS_LIGHTING, FALSE); }

}  // namespace

HRESULT startDirect3D(HWND window) {
    direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!direct3d) return D3DERR_NOTAVAILABLE;

    D3DPRESENT_PARAMETERS d3dpp = {};
    d3dpp.Windowed = TRUE;
    d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    d3dpp.hDeviceWindow = window;
    d3dpp.EnableAutoDepthStencil = TRUE;
    d3dpp.AutoDepthStencilFormat = D3DFMT_D16;

    const HRESULT created = direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &d3dpp, &device);
    // On this path direct3d stays set, so the caller still has to call stopDirect3D. A success
    // code without a device becomes a failure.
    if (!device) return FAILED(created) ? created : D3DERR_NOTAVAILABLE;
    // By now CreateDevice has replaced the zero back buffer size with the window's client size.
    presentation = d3dpp;
    turnLightingOff();
    return D3D_OK;
}

HRESULT resetDirect3D() {
    D3DPRESENT_PARAMETERS d3dpp = presentation;  // Reset may write into what it is given
    const HRESULT reset = device->Reset(&d3dpp);
    if (SUCCEEDED(reset)) turnLightingOff();
    return reset;
}

// Copes with a start that failed halfway, and a second call does nothing, since both pointers are
// nulled.
void stopDirect3D() {
    // The device before the object that made it.
    if (device) device->Release();
    device = nullptr;
    if (direct3d) direct3d->Release();
    direct3d = nullptr;
}

const wchar_t* direct3dResultName(HRESULT result) {
    switch (result) {
        case D3D_OK: return L"D3D_OK";
        case D3DERR_NOTAVAILABLE: return L"D3DERR_NOTAVAILABLE";
        case D3DERR_INVALIDCALL: return L"D3DERR_INVALIDCALL";
        case D3DERR_OUTOFVIDEOMEMORY: return L"D3DERR_OUTOFVIDEOMEMORY";
        case D3DERR_DEVICELOST: return L"D3DERR_DEVICELOST";
        case D3DERR_DEVICENOTRESET: return L"D3DERR_DEVICENOTRESET";
        case E_OUTOFMEMORY: return L"E_OUTOFMEMORY";
        default: return L"an error";
    }
}
