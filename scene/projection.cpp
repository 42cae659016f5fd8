#include "graphics/d3dx_matrix.h"
#include "graphics/device.h"
#include "scene/scene.h"

void setProjection(INT width, INT height) {
    // Size notifications arrive before the device exists, and a minimised or
    // flattened client area has no proportions to keep: the last good
    // projection stays until a real size arrives.
    if (!device || width <= 0 || height <= 0) return;

    const float left = -10.0f, right = 10.0f;
    const float viewWidth = right - left;
    const float viewHeight = float(double(height) * double(viewWidth) / double(width));
    const float top = viewHeight / 2, bottom = -viewHeight / 2;

    D3DXMATRIX matProjection;
    D3DXMatrixOrthoOffCenterLH(&matProjection, left, right, bottom, top, 0.0f, 10.0f);
    device->SetTransform(D3DTS_PROJECTION, &matProjection);
}
