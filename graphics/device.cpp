#include "graphics/device.h"

IDirect3D9* direct3d = nullptr;
IDirect3DDevice9* device = nullptr;

void startDirect3D(HWND window) {
    direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!direct3d) return;

    D3DPRESENT_PARAMETERS d3dpp = {};
    d3dpp.Windowed = TRUE;
    d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    d3dpp.hDeviceWindow = window;
    d3dpp.EnableAutoDepthStencil = TRUE;
    d3dpp.AutoDepthStencilFormat = D3DFMT_D16;

    direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                           D3DCREATE_SOFTWARE_VERTEXPROCESSING, &d3dpp, &device);
    if (!device) return;

    device->SetRenderState(D3DRS_LIGHTING, FALSE);
}

void stopDirect3D() {
    // The device before the object that made it.
    if (device) device->Release();
    device = nullptr;
    if (direct3d) direct3d->Release();
    direct3d = nullptr;
}
