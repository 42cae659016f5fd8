/*
 * Opens a window on an in-memory desktop and starts the program's own device there, so that a test
 * can draw, present and read the pixels back. The backend goes in before the first window call and
 * comes out last, after the device has stopped and the window is gone. The device pointers are the
 * program's globals, which stopDirect3D() ends, so only one TinyDevice may live at a time.
 */
#include "tiny_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "graphics/device.h"
#include "win32_platform.h"

TinyDevice::TinyDevice(int width, int height) : m_width(width), m_height(height) {
    win32::installBackend(&desktop);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"TinyDevice";
    RegisterClassExW(&wc);
    window = CreateWindowExW(0, L"TinyDevice", L"tiny", WS_OVERLAPPEDWINDOW, 0, 0, width, height,
                             nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOW);
    // The device exactly as the program makes it, lighting off included.
    startDirect3D(window);
    if (!::device) throw std::runtime_error("no device on the null backend");
    device = ::device;
    direct3d = ::direct3d;
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
}

TinyDevice::~TinyDevice() {
    stopDirect3D();
    DestroyWindow(window);
    MSG msg;
    // Messages still queued are thrown away undispatched, so that the next TinyDevice does not
    // meet them.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    win32::installBackend(nullptr);
}

Vertex TinyDevice::at(double x, double y, float z, D3DCOLOR color) const {
    // On a 6 x 4 device the pixel (0, 1) becomes (-1, 0.5).
    return {float(2 * x / m_width - 1), float(1 - 2 * y / m_height), z, color};
}

HRESULT TinyDevice::draw(D3DPRIMITIVETYPE type, const std::vector<Vertex>& vertices, bool clear) {
    if (clear) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    }
    IDirect3DVertexBuffer9* buffer = nullptr;
    const UINT length = UINT(vertices.size() * sizeof(Vertex));
    device->CreateVertexBuffer(length, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED, &buffer,
                               nullptr);
    void* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices.data(), length);
    buffer->Unlock();
    device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
    buffer->Release();  // the device keeps it while it is the stream source
    // Anything but a line list is counted as a line strip: four vertices make two lines in a list,
    // three in a strip. A strip needs at least one vertex, or the unsigned count wraps.
    const UINT primitives =
        UINT(type == D3DPT_LINELIST ? vertices.size() / 2 : vertices.size() - 1);
    device->BeginScene();
    const HRESULT result = device->DrawPrimitive(type, 0, primitives);
    device->EndScene();
    return result;
}

void TinyDevice::resizeClient(win32::ClientSize size) {
    desktop.resize(window, size);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

Image TinyDevice::present() {
    device->Present(nullptr, nullptr, nullptr, nullptr);
    const auto* record = desktop.window(window);
    // The size is the window's, which resizeClient() may have changed; m_width and m_height keep
    // the size given at the start, by which at() places vertices.
    return Image{record->size.width, record->size.height, record->pixels};
}
