// A device between the program and the real one: it passes every call on
// and notes the frame's clears and draws as the device's fuzz inputs hold a
// frame, with each draw's vertices as its buffer held them at the draw.
#pragma once

#include <d3d9.h>

#include <optional>
#include <string>
#include <vector>

#include "d3d9_fuzz_frame.h"

class FrameRecorder final : public IDirect3DDevice9 {
public:
    explicit FrameRecorder(IDirect3DDevice9* real) : m_real(real) {}

    // The frame drawn since the recorder was put in place; throws
    // std::runtime_error where a fuzz input cannot hold it.
    d3d9::fuzz::Frame frame() const;

    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }  // never owned: it lives as long as its caller
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override { return m_real->TestCooperativeLevel(); }
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* parameters) override { return m_real->Reset(parameters); }
    HRESULT STDMETHODCALLTYPE Present(const RECT* source, const RECT* destination, HWND window,
                                      const RGNDATA* dirty) override {
        return m_real->Present(source, destination, window, dirty);
    }
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                 IDirect3DVertexBuffer9** buffer, HANDLE* shared) override {
        return m_real->CreateVertexBuffer(length, usage, fvf, pool, buffer, shared);
    }
    HRESULT STDMETHODCALLTYPE BeginScene() override { return m_real->BeginScene(); }
    HRESULT STDMETHODCALLTYPE EndScene() override { return m_real->EndScene(); }
    HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                    DWORD stencil) override;
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
        return m_real->SetTransform(state, matrix);
    }
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override {
        return m_real->GetTransform(state, matrix);
    }
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
        return m_real->SetRenderState(state, value);
    }
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
        return m_real->GetRenderState(state, value);
    }
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override;
    HRESULT STDMETHODCALLTYPE SetFVF(DWORD fvf) override;
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                              UINT stride) override;

private:
    // Notes why the frame cannot be held; the first reason is the one told.
    void refuse(const std::string& why);
    // The frame-wide state as it stands at a draw (the clears so far, the
    // format, stride, view, projection and render states), with no draws.
    d3d9::fuzz::Frame frameState();

    IDirect3DDevice9* m_real;
    DWORD m_fvf = 0;
    IDirect3DVertexBuffer9* m_stream = nullptr;
    UINT m_offset = 0, m_stride = 0;
    std::vector<IDirect3DVertexBuffer9*> m_buffers;  // in the order the draws first use them
    bool m_cleared = false, m_clearedDepth = false;
    D3DCOLOR m_color = 0;
    float m_z = 1.0f;
    std::optional<d3d9::fuzz::Frame> m_state;  // at the first draw; every later one must match it
    std::vector<d3d9::fuzz::Draw> m_draws;
    std::string m_refused;
};
