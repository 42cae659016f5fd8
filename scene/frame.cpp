#include "graphics/d3dx_matrix.h"
#include "graphics/device.h"
#include "scene/scene.h"

void drawFrame() {
    if (!device) return;

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFF00, 1.0f, 0);
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetFVF(colorVertexFvf);

    // The axes, under the identity.
    D3DXMATRIX matrica;
    D3DXMatrixIdentity(&matrica);
    buildAxes();
    device->SetStreamSource(0, axesBuffer, 0, sizeof(ColorVertex));
    device->SetTransform(D3DTS_WORLD, &matrica);
    device->DrawPrimitive(D3DPT_LINELIST, 0, 2);

    // Red: turned by -30 degrees about its own centre, then moved to (4, 0).
    D3DXMATRIX rotacija, translacija, zrcaljenjeY;
    D3DXMatrixRotationZ(&rotacija, -0.5235988f);
    D3DXMatrixTranslation(&translacija, 4.0f, 0.0f, 0.0f);
    buildEllipse(6.0f, 3.0f, 50, 0x00FF0000);
    device->SetStreamSource(0, ellipseBuffer, 0, sizeof(ColorVertex));
    const D3DXMATRIX red = rotacija * translacija;
    device->SetTransform(D3DTS_WORLD, &red);
    device->DrawPrimitive(D3DPT_LINESTRIP, 0, 50);

    // Blue: the same factors the other way round, so it turns about the origin.
    buildEllipse(6.0f, 3.0f, 50, 0x000000FF);
    device->SetStreamSource(0, ellipseBuffer, 0, sizeof(ColorVertex));
    const D3DXMATRIX blue = translacija * rotacija;
    device->SetTransform(D3DTS_WORLD, &blue);
    device->DrawPrimitive(D3DPT_LINESTRIP, 0, 50);

    // Green: turned by 75 degrees, moved to (3, 0), then mirrored across the Y
    // axis. The float nearest pi lies just above pi, so the mirror leaves the
    // outline a hair beyond z = 0, still inside the view volume.
    buildEllipse(4.0f, 1.0f, 50, 0x0000FF00);
    D3DXMatrixRotationZ(&rotacija, 1.3089969f);
    D3DXMatrixRotationY(&zrcaljenjeY, 3.1415927f);
    D3DXMatrixTranslation(&translacija, 3.0f, 0.0f, 0.0f);
    device->SetStreamSource(0, ellipseBuffer, 0, sizeof(ColorVertex));
    const D3DXMATRIX green = (rotacija * translacija) * zrcaljenjeY;
    device->SetTransform(D3DTS_WORLD, &green);
    device->DrawPrimitive(D3DPT_LINESTRIP, 0, 50);

    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}
