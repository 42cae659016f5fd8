// The Direct3D object and the one device of the main window.
#pragma once

#include <d3d9.h>

// Filled by startDirect3D, released by stopDirect3D; null outside that span,
// and null when the platform could not give them.
extern IDirect3D9* direct3d;
extern IDirect3DDevice9* device;

// D3D_OK, or why CreateDevice gave no device (where Direct3DCreate9 gave no
// object, direct3d is null).
HRESULT startDirect3D(HWND window);
void stopDirect3D();

// Brings a lost device back once the platform lets it be reset: with the
// parameters it was made with, so its back buffer keeps its size, and with
// lighting off again. Every other state is back at its default after it, the
// projection included, which is the caller's to set again.
HRESULT resetDirect3D();

// A Direct3D result's name ("D3DERR_NOTAVAILABLE"), for a person to pass on.
const wchar_t* direct3dResultName(HRESULT result);
