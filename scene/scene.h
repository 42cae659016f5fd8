// The scene: its vertex record, its two outlines, the frame and the projection
// that keeps its proportions in any window shape.
#pragma once

#include <d3d9.h>

// The vertex of every shape: a position in world units and an unlit colour.
struct ColorVertex {
    FLOAT x, y, z;
    D3DCOLOR color;
};
constexpr DWORD colorVertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
static_assert(sizeof(ColorVertex) == 16);
static_assert(colorVertexFvf == 0x42);

// Filled by buildAxes and buildEllipse, one buffer per slot at a time; empty
// (null) before the first build and after releaseGeometry.
extern IDirect3DVertexBuffer9* axesBuffer;
extern IDirect3DVertexBuffer9* ellipseBuffer;

void buildAxes();
// Leaves segments + 1 vertices of the outline in ellipseBuffer; with fewer than
// one segment the slot is left empty, so nothing stale can be drawn from it.
void buildEllipse(FLOAT semiX, FLOAT semiY, INT segments, D3DCOLOR color);
// Gives back the buffers still held in the slots; called once at shutdown.
void releaseGeometry();

void drawFrame();

// Sets a projection 20 world units wide whose height follows the client area's
// proportions. A zero-sized client area keeps the last projection.
void setProjection(INT width, INT height);
