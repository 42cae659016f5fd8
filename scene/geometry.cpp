#include <cmath>
#include <cstring>

#include "graphics/device.h"
#include "scene/scene.h"

IDirect3DVertexBuffer9* axesBuffer = nullptr;
IDirect3DVertexBuffer9* ellipseBuffer = nullptr;

namespace {

void releaseSlot(IDirect3DVertexBuffer9*& slot) {
    if (slot) slot->Release();
    slot = nullptr;
}

// Makes sure the slot holds a buffer of exactly `length` bytes. A buffer that
// fits is kept, so a steady stream of frames allocates nothing; otherwise the
// old one is given back before the new one is made, so a slot never holds two.
bool fitSlot(IDirect3DVertexBuffer9*& slot, UINT length) {
    if (slot) {
        D3DVERTEXBUFFER_DESC desc;
        if (SUCCEEDED(slot->GetDesc(&desc)) && desc.Size == length) return true;
        releaseSlot(slot);
    }
    device->CreateVertexBuffer(length, 0, colorVertexFvf, D3DPOOL_MANAGED, &slot, nullptr);
    return slot != nullptr;
}

}  // namespace

void buildAxes() {
    const ColorVertex vertices[] = {
        {-10.0f, 0.0f, 0.0f, 0xFF000000},
        {10.0f, 0.0f, 0.0f, 0xFF000000},
        {0.0f, -10.0f, 0.0f, 0xFF000000},
        {0.0f, 10.0f, 0.0f, 0xFF000000},
    };
    if (!fitSlot(axesBuffer, sizeof(vertices))) return;

    void* pVoid = nullptr;
    if (FAILED(axesBuffer->Lock(0, 0, &pVoid, 0))) return;
    std::memcpy(pVoid, vertices, sizeof(vertices));
    axesBuffer->Unlock();
}

void buildEllipse(FLOAT semiX, FLOAT semiY, INT segments, D3DCOLOR color) {
    // A buffer's length is a UINT: more segments than that can describe build nothing.
    constexpr INT maxSegments = INT((0xFFFFFFFFu / sizeof(ColorVertex)) - 1);
    if (segments < 1 || segments > maxSegments) {
        releaseSlot(ellipseBuffer);
        return;
    }
    const UINT count = UINT(segments) + 1;
    if (!fitSlot(ellipseBuffer, count * UINT(sizeof(ColorVertex)))) return;

    void* pVoid = nullptr;
    if (FAILED(ellipseBuffer->Lock(0, 0, &pVoid, 0))) {
        releaseSlot(ellipseBuffer);
        return;
    }
    // The vertices go straight into the locked buffer: it is ordinary memory
    // here, and writing through it spares a scratch array on every frame.
    auto* vertices = static_cast<ColorVertex*>(pVoid);
    const float angleStep = float(6.283185307179586 / double(segments));
    float angle = 0.0f;
    for (UINT i = 0; i < count; ++i) {
        // Single-precision cosine and sine (through the double functions, then
        // rounded) and an angle accumulated by repeated float addition.
        const float cosine = float(std::cos(double(angle)));
        const float sine = float(std::sin(double(angle)));
        vertices[i] = {cosine * semiX, sine * semiY, 0.0f, color};
        angle += angleStep;
    }
    ellipseBuffer->Unlock();
}

void releaseGeometry() {
    releaseSlot(axesBuffer);
    releaseSlot(ellipseBuffer);
}
