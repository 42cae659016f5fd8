// The program's Direct3D 9 device on a small window of the null backend, with
// every transform the identity, so that what a test draws is given directly in
// clip space; and helpers to place vertices by pixel.
#pragma once

#include <d3d9.h>

#include <vector>

#include "image.h"
#include "null_backend.h"

struct Vertex {
    float x, y, z;
    D3DCOLOR color;
};

class TinyDevice {
public:
    TinyDevice(int width, int height);
    ~TinyDevice();
    TinyDevice(const TinyDevice&) = delete;
    TinyDevice& operator=(const TinyDevice&) = delete;

    // A vertex at pixel position (x, y) of the back buffer, pixel centres at integers.
    Vertex at(double x, double y, float z = 0.5f, D3DCOLOR color = 0xFF000000) const;
    // Clears to white and the far depth, then draws the vertices as `type`.
    HRESULT draw(D3DPRIMITIVETYPE type, const std::vector<Vertex>& vertices, bool clear = true);
    // Presents and returns what the window shows.
    Image present();
    // Drags the client area to a new size and lets the window hear of it.
    void resizeClient(win32::ClientSize size);

    IDirect3DDevice9* device = nullptr;
    IDirect3D9* direct3d = nullptr;
    HWND window = nullptr;
    win32::NullWindowBackend desktop;

private:
    int m_width, m_height;
};
