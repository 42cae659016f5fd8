// The software device: draws into a back buffer in memory and presents it
// onto its window's client area.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "d3d9_command_list.h"
#include "d3d9_frame_fingerprint.h"
#include "d3d9_frame_knowledge.h"
#include "d3d9_frame_pacer.h"
#include "d3d9_ref_counted.h"
#include "d3d9_render_target.h"
#include "d3d9_stretch.h"
#include "d3d9_vertex_buffer.h"
#include "d3d9_vertex_pipeline.h"

namespace d3d9 {

class Device final : public RefCounted<IDirect3DDevice9> {
public:
    // D3D_OK and a device, or the failure to hand back from CreateDevice.
    // As on the platform, the back buffer's size and format are written
    // back into `parameters`.
    static HRESULT create(IDirect3D9* parent, HWND window, D3DPRESENT_PARAMETERS& parameters,
                          IDirect3DDevice9** device);

    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT STDMETHODCALLTYPE Present(const RECT* pSourceRect, const RECT* pDestRect,
                                      HWND hDestWindowOverride,
                                      const RGNDATA* pDirtyRegion) override;
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                                 IDirect3DVertexBuffer9** ppVertexBuffer,
                                                 HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE BeginScene() override;
    HRESULT STDMETHODCALLTYPE EndScene() override;
    HRESULT STDMETHODCALLTYPE Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags,
                                    D3DCOLOR Color, float Z, DWORD Stencil) override;
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE State,
                                           const D3DMATRIX* pMatrix) override;
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                            UINT PrimitiveCount) override;
    HRESULT STDMETHODCALLTYPE SetFVF(DWORD FVF) override;
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                                              UINT OffsetInBytes, UINT Stride) override;

    // What the device has done with the frames presented, for tests and
    // benchmarks that tell a frame's work from its being dropped.
    struct Counts {
        std::uint64_t framesExecuted = 0;
        std::uint64_t framesDropped = 0;  // the buffers held their result already
        std::uint64_t linesRasterized = 0;
    };
    const Counts& counts() const { return m_counts; }

private:
    Device(IDirect3D9* parent, HWND window, RenderTarget backBuffer, bool paced);
    ~Device() override;

    // Every render state, transform and stream at the platform's defaults.
    void setDefaultState();
    // Whether a lost device could be reset now: the window can show something.
    bool canPresentAgain() const;
    // Stretches the back buffer over the client area; false when the
    // window did not get the whole frame (minimised, failed).
    bool copyToWindow(HWND window, HRESULT& result);
    // Tells why, once a loss, and draws nothing more until a reset.
    void lose(const win32::Failure& problem);
    D3DMATRIX* transform(D3DTRANSFORMSTATETYPE state);
    // Carries out the frame's recorded commands on the back and depth
    // buffers, unless they hold the result already.
    void executeRecorded();

    IDirect3D9* m_parent;
    HWND m_window;
    RenderTarget m_backBuffer;
    bool m_paced;
    // Lost: the window could show nothing. Nothing is drawn and every present
    // fails until the device is reset.
    bool m_lost = false;
    bool m_lossSaid = false;  // the reason told, not again until a present gets through
    FramePacer m_pacer;
    Stretcher m_stretcher;
    FrameFingerprint m_fingerprint;
    CommandList m_commands;
    FrameKnowledge m_known;  // what the buffers and the window hold
    Counts m_counts;
    VertexBuffer::PoolTally m_defaultPoolBuffers = std::make_shared<long>(0);

    D3DMATRIX m_world, m_view, m_projection;
    std::array<DWORD, 256> m_renderStates{};
    DWORD m_fvf = 0;
    VertexBuffer* m_stream = nullptr;  // holds a reference while bound
    UINT m_streamOffset = 0;
    UINT m_streamStride = 0;
    bool m_inScene = false;
};

}  // namespace d3d9
