// The Direct3D object and the one device of the main window.
#pragma once

#include <d3d9.h>

// Filled by startDirect3D, released by stopDirect3D; null outside that span,
// and null when the platform could not give them.
extern IDirect3D9* direct3d;
extern IDirect3DDevice9* device;

void startDirect3D(HWND window);
void stopDirect3D();
