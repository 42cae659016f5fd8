#include "d3d9_device.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "d3d9_fvf.h"
#include "win32_platform.h"

namespace d3d9 {

namespace {

constexpr int unseenFramesPerSecond = 10;
constexpr UINT maxBackBufferSide = 16384;

const D3DMATRIX identity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// Render-state values are DWORDs; anything the device does not use is kept
// and handed back, but only these few states are known at all.
bool isKnownRenderState(D3DRENDERSTATETYPE state) {
    switch (state) {
        case D3DRS_ZENABLE:
        case D3DRS_ZWRITEENABLE:
        case D3DRS_LASTPIXEL:
        case D3DRS_ZFUNC:
        case D3DRS_ALPHABLENDENABLE:
        case D3DRS_LIGHTING:
        case D3DRS_AMBIENT: return true;
        default: return false;
    }
}

// Values of states that name an enum must be members of it: the device loads
// them as that enum later.
bool isValidRenderStateValue(D3DRENDERSTATETYPE state, DWORD value) {
    switch (state) {
        case D3DRS_ZENABLE: return value <= D3DZB_USEW;
        case D3DRS_ZFUNC: return value >= D3DCMP_NEVER && value <= D3DCMP_ALWAYS;
        default: return true;
    }
}

// Where the last vertex a draw reads ends, in bytes from the buffer's start;
// false when that is beyond what 64 bits hold, which no buffer can be.
bool endOfLastVertex(UINT offset, UINT startVertex, std::uint64_t vertexCount, UINT stride,
                     UINT vertexBytes, std::uint64_t& end) {
    const std::uint64_t lastVertex = std::uint64_t(startVertex) + vertexCount - 1;
    std::uint64_t lastVertexStart;
    return !__builtin_mul_overflow(lastVertex, std::uint64_t(stride), &lastVertexStart) &&
           !__builtin_add_overflow(lastVertexStart, std::uint64_t(offset) + vertexBytes, &end);
}

}  // namespace

namespace {

// The presentation parameters this device can honour, at creation and reset alike.
HRESULT checkParameters(const D3DPRESENT_PARAMETERS& parameters) {
    if (!parameters.Windowed) return D3DERR_INVALIDCALL;
    if (parameters.BackBufferFormat != D3DFMT_UNKNOWN &&
        parameters.BackBufferFormat != D3DFMT_X8R8G8B8 &&
        parameters.BackBufferFormat != D3DFMT_A8R8G8B8)
        return D3DERR_NOTAVAILABLE;
    if (parameters.BackBufferCount > 1 || parameters.MultiSampleType != D3DMULTISAMPLE_NONE)
        return D3DERR_NOTAVAILABLE;
    if (parameters.EnableAutoDepthStencil && parameters.AutoDepthStencilFormat != D3DFMT_D16)
        return D3DERR_NOTAVAILABLE;
    const UINT interval = parameters.PresentationInterval;
    if (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_ONE &&
        interval != D3DPRESENT_INTERVAL_IMMEDIATE)
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

// The back buffer the parameters ask for, its size and format written back
// into them; none, with the failure, where it cannot be had. None either,
// and no failure, where `current` is the size asked for already: a reset to
// the same size keeps its buffers (what they hold is undefined after a reset
// anyway) rather than ask for as much memory again while it holds them.
HRESULT makeBackBuffer(HWND window, D3DPRESENT_PARAMETERS& parameters, std::optional<RenderTarget>& backBuffer,
                       const RenderTarget* current = nullptr) {
    // A zero back-buffer size takes the client area's size at this moment,
    // and keeps it: the back buffer is never resized.
    const win32::ClientSize client = win32::clientSize(window);
    const UINT width = parameters.BackBufferWidth ? parameters.BackBufferWidth
                                                  : UINT(std::max(client.width, 1));
    const UINT height = parameters.BackBufferHeight ? parameters.BackBufferHeight
                                                    : UINT(std::max(client.height, 1));
    if (width > maxBackBufferSide || height > maxBackBufferSide) {
        win32::recordFailure(win32::failureOf<win32::Why::BackBufferTooLarge>(width, height, maxBackBufferSide));
        return D3DERR_INVALIDCALL;
    }
    const bool keep = current && current->width == int(width) && current->height == int(height) &&
                      current->depth.empty() == !parameters.EnableAutoDepthStencil;
    try {
        if (!keep) backBuffer.emplace(int(width), int(height), parameters.EnableAutoDepthStencil);
    } catch (const std::bad_alloc&) {
        win32::recordFailure(win32::failureOf<win32::Why::NoMemoryForBackBuffer>(width, height));
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    if (parameters.BackBufferFormat == D3DFMT_UNKNOWN) parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    return D3D_OK;
}

}  // namespace

HRESULT Device::create(IDirect3D9* parent, HWND window, D3DPRESENT_PARAMETERS& parameters,
                       IDirect3DDevice9** device) {
    *device = nullptr;
    if (!win32::isLiveWindow(window)) return D3DERR_INVALIDCALL;
    if (const HRESULT refused = checkParameters(parameters); FAILED(refused)) return refused;

    // A device for a window nothing can be shown in would draw for nobody.
    if (const std::optional<win32::Failure> problem = win32::preparePresentation(window)) {
        win32::recordFailure(win32::failureOf<win32::Why::CannotPresent>(problem->words));
        return D3DERR_NOTAVAILABLE;
    }
    std::optional<RenderTarget> backBuffer;
    if (const HRESULT failed = makeBackBuffer(window, parameters, backBuffer); FAILED(failed)) return failed;
    try {
        *device = new Device(parent, window, std::move(*backBuffer),
                             parameters.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE);
    } catch (const std::bad_alloc&) {
        win32::recordFailure(win32::failureOf<win32::Why::NoMemoryForDevice>());
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

Device::Device(IDirect3D9* parent, HWND window, RenderTarget backBuffer, bool paced)
    : m_parent(parent),
      m_window(window),
      m_backBuffer(std::move(backBuffer)),
      m_paced(paced),
      m_fingerprint(!m_backBuffer.depth.empty()) {
    m_parent->AddRef();
    setDefaultState();
}

void Device::setDefaultState() {
    m_world = m_view = m_projection = identity;
    // The platform's defaults; an automatic depth buffer turns depth testing on.
    m_renderStates.fill(0);
    m_renderStates[D3DRS_ZENABLE] = m_backBuffer.depth.empty() ? D3DZB_FALSE : D3DZB_TRUE;
    m_renderStates[D3DRS_ZWRITEENABLE] = TRUE;
    m_renderStates[D3DRS_LASTPIXEL] = TRUE;
    m_renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    m_renderStates[D3DRS_ALPHABLENDENABLE] = FALSE;
    m_renderStates[D3DRS_LIGHTING] = TRUE;
    m_renderStates[D3DRS_AMBIENT] = 0;
    m_fvf = 0;
    if (m_stream) m_stream->Release();
    m_stream = nullptr;
    m_streamOffset = m_streamStride = 0;
    m_inScene = false;
}

Device::~Device() {
    if (m_stream) m_stream->Release();
    m_parent->Release();
}

bool Device::canPresentAgain() const {
    const win32::ClientSize client = win32::clientSize(m_window);
    return client.width > 0 && client.height > 0 && !win32::preparePresentation(m_window);
}

HRESULT Device::TestCooperativeLevel() {
    if (!m_lost) return D3D_OK;
    return canPresentAgain() ? D3DERR_DEVICENOTRESET : D3DERR_DEVICELOST;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) {
    win32::forgetFailure();  // what is recorded from here on is this call's
    if (!pPresentationParameters) return D3DERR_INVALIDCALL;
    // NOTE: on the platform the default pool lives in video memory, which a
    // reset takes back: the caller must release those resources first.
    if (*m_defaultPoolBuffers > 0) return D3DERR_INVALIDCALL;
    if (m_lost && !canPresentAgain()) return D3DERR_DEVICELOST;
    if (const HRESULT refused = checkParameters(*pPresentationParameters); FAILED(refused)) return refused;
    std::optional<RenderTarget> backBuffer;
    if (const HRESULT failed = makeBackBuffer(m_window, *pPresentationParameters, backBuffer, &m_backBuffer);
        FAILED(failed)) {
        m_lost = true;  // as on the platform, a failed reset leaves the device lost
        return failed;
    }
    if (backBuffer) m_backBuffer = std::move(*backBuffer);
    m_paced = pPresentationParameters->PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
    m_fingerprint = FrameFingerprint(!m_backBuffer.depth.empty());
    m_commands.discard();
    m_known.forget();  // buffers of nothing known
    setDefaultState();
    m_lost = false;
    return D3D_OK;
}

HRESULT Device::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                        const RGNDATA* pDirtyRegion) {
    // With the discard swap effect the whole back buffer goes over the whole client area.
    if (pSourceRect || pDestRect || pDirtyRegion) return D3DERR_INVALIDCALL;
    HWND window = hDestWindowOverride ? hDestWindowOverride : m_window;
    // A window destroyed since (its handle names nothing now) is no place to present to.
    if (!win32::isLiveWindow(window)) {
        m_commands.discard();  // the frame goes nowhere
        return D3DERR_INVALIDCALL;
    }
    HRESULT result = D3D_OK;
    executeRecorded();
    // A frame the window shows already is not copied to it again: a still
    // picture then costs the same in a 4K window as in a small one.
    const std::optional<std::uint64_t> frame = m_fingerprint.ownFrame();
    const bool shown = !m_lost && (m_known.windowShows(window, frame) || copyToWindow(window, result));
    if (m_lost) result = D3DERR_DEVICELOST;
    // A frame that did not go whole to the window leaves what it shows unknown.
    m_known.windowShown(window, shown ? frame : std::nullopt);
    m_fingerprint.nextFrame();
    // The wait keeps a drawing loop from spinning. A minimised window shows
    // nothing, and as compositors stop a hidden window's frame callbacks, its
    // presents come at a slow pace instead: frames nobody sees cost little.
    // A host that paces its pages (a browser) is waited on instead.
    if (m_paced && !win32::waitForNextFrame(window)) {
        const int hz = win32::refreshRateHz(window);
        m_pacer.waitForRetrace(shown ? hz : std::min(hz, unseenFramesPerSecond));
    }
    return result;
}

void Device::executeRecorded() {
    // NOTE: a still picture is the same calls frame after frame; where the
    // buffers hold what this frame's calls would make, from whole clears on,
    // rewriting megabytes of colour and depth with the same values is skipped.
    const std::optional<std::uint64_t> frame = m_fingerprint.ownFrame();
    if (m_known.buffersHold(frame)) {
        m_commands.discard();
        ++m_counts.framesDropped;
        return;
    }
    if (m_commands.empty()) return;  // nothing asked of the buffers: they stay as they are
    m_counts.linesRasterized += m_commands.execute(m_backBuffer, m_known.left());
    ++m_counts.framesExecuted;
    m_known.buffersMadeBy(frame);
}

bool Device::copyToWindow(HWND window, HRESULT& result) {
    // A window may take the picture a band of rows at a time (a page keeps
    // its memory small so): each band is stretched and presented in turn.
    for (int firstRow = 0;;) {
        const win32::Failable<win32::PixelSpan> locked = win32::lockClientPixels(window, firstRow);
        if (locked.failed()) {
            lose(locked.failure());
            return false;
        }
        const win32::PixelSpan& client = locked.value();
        if (!client.pixels || client.height <= 0) return false;
        m_lossSaid = false;
        bool whole = true;
        try {
            m_stretcher.stretch(m_backBuffer.color.data(), m_backBuffer.width, m_backBuffer.height, client);
        } catch (const std::bad_alloc&) {
            result = E_OUTOFMEMORY;  // the stretch's tables for a new client size did not fit
            whole = false;
        }
        // A present that did not reach the window leaves it showing something else.
        if (!win32::presentClientPixels(window) || !whole) return false;
        if (!client.rowsFollow) return true;
        firstRow = client.top + client.height;
    }
}

void Device::lose(const win32::Failure& problem) {
    // A window that shows nothing while it should is a fault to tell the
    // person in front of it, once, not a frame to skip in silence. The device
    // is lost until the window can show again and the program resets it, as
    // the platform's is when the desktop takes the display away.
    if (!m_lossSaid) win32::sayFailure(win32::failureOf<win32::Why::CannotPresent>(problem.words));  // no box follows
    m_lossSaid = true;
    m_lost = true;
}

HRESULT Device::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                   IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) {
    if (pSharedHandle) return D3DERR_INVALIDCALL;
    return VertexBuffer::create(Length, Usage, FVF, Pool, m_defaultPoolBuffers, ppVertexBuffer);
}

HRESULT Device::BeginScene() {
    if (m_inScene) return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    if (!m_inScene) return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

HRESULT Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                      DWORD /*Stencil*/) {
    constexpr DWORD known = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    if (Flags == 0 || (Flags & ~known) || (Count > 0) != (pRects != nullptr)) return D3DERR_INVALIDCALL;
    // A 16-bit depth buffer has no stencil, and a missing one cannot be cleared.
    if ((Flags & D3DCLEAR_STENCIL) || ((Flags & D3DCLEAR_ZBUFFER) && m_backBuffer.depth.empty()))
        return D3DERR_INVALIDCALL;
    if ((Flags & D3DCLEAR_ZBUFFER) && !(Z >= 0.0f && Z <= 1.0f)) return D3DERR_INVALIDCALL;

    if (m_lost) return D3D_OK;  // nothing is drawn on a lost device, and nothing fails for it
    const std::uint32_t color = Color & 0x00FFFFFF;
    const std::uint16_t depth = quantizeDepth16(Z);
    try {
        m_commands.clear(Flags, pRects, Count, color, depth);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    m_fingerprint.clear(Flags, pRects, Count, color, depth);
    return D3D_OK;
}

D3DMATRIX* Device::transform(D3DTRANSFORMSTATETYPE state) {
    if (state == D3DTS_WORLD) return &m_world;
    if (state == D3DTS_VIEW) return &m_view;
    if (state == D3DTS_PROJECTION) return &m_projection;
    return nullptr;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
    D3DMATRIX* slot = transform(State);
    if (!slot || !pMatrix) return D3DERR_INVALIDCALL;
    *slot = *pMatrix;  // a copy: the caller's matrix may be a temporary
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
    D3DMATRIX* slot = transform(State);
    if (!slot || !pMatrix) return D3DERR_INVALIDCALL;
    *pMatrix = *slot;
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
    if (!isKnownRenderState(State) || !isValidRenderStateValue(State, Value))
        return D3DERR_INVALIDCALL;
    m_renderStates[State] = Value;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
    if (!isKnownRenderState(State) || !pValue) return D3DERR_INVALIDCALL;
    *pValue = m_renderStates[State];
    return D3D_OK;
}

HRESULT Device::SetFVF(DWORD FVF) {
    if (!isSupportedFvf(FVF)) return D3DERR_INVALIDCALL;
    m_fvf = FVF;
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                                UINT OffsetInBytes, UINT Stride) {
    if (StreamNumber != 0) return D3DERR_INVALIDCALL;
    // Every vertex buffer here is one of ours: the device makes no others.
    auto* buffer = static_cast<VertexBuffer*>(pStreamData);
    if (buffer) buffer->AddRef();
    if (m_stream) m_stream->Release();
    m_stream = buffer;
    m_streamOffset = OffsetInBytes;
    m_streamStride = Stride;
    return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                              UINT PrimitiveCount) {
    std::uint64_t vertexCount;
    switch (PrimitiveType) {
        case D3DPT_LINELIST: vertexCount = 2 * std::uint64_t(PrimitiveCount); break;
        case D3DPT_LINESTRIP: vertexCount = std::uint64_t(PrimitiveCount) + 1; break;
        default: return D3DERR_INVALIDCALL;  // this device draws lines only
    }
    if (!m_inScene || PrimitiveCount == 0 || !isSupportedFvf(m_fvf) || !m_stream ||
        m_stream->isLocked())
        return D3DERR_INVALIDCALL;
    const UINT size = vertexSize(m_fvf);
    if (m_streamStride < size) return D3DERR_INVALIDCALL;
    // Every vertex read must lie wholly inside the buffer.
    std::uint64_t lastVertexEnd;
    if (!endOfLastVertex(m_streamOffset, StartVertex, vertexCount, m_streamStride, size,
                         lastVertexEnd) ||
        lastVertexEnd > m_stream->size())
        return D3DERR_INVALIDCALL;
    if (m_lost) return D3D_OK;

    // No lights are ever set and the default material is black, so lit
    // vertices come out black; unlit ones keep their colour. Alpha blending is
    // off, so the alpha byte never shows.
    const bool lit = m_renderStates[D3DRS_LIGHTING] != FALSE;
    const bool hasDiffuse = (m_fvf & D3DFVF_DIFFUSE) != 0;
    const DepthState depth{m_renderStates[D3DRS_ZENABLE] != D3DZB_FALSE,
                           m_renderStates[D3DRS_ZWRITEENABLE] != FALSE,
                           D3DCMPFUNC(m_renderStates[D3DRS_ZFUNC])};
    const bool lastPixel = m_renderStates[D3DRS_LASTPIXEL] != FALSE;
    ClipVertex* transformed;
    try {
        transformed = m_commands.draw(PrimitiveType, std::size_t(vertexCount), depth, lastPixel);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;  // a huge draw on a starved machine; never an exception out of the API
    }
    // Transformed now: the buffer's contents and the transforms as they stand
    // at the call are what the draw draws, whatever changes before the present.
    const D3DMATRIX toClip = multiply(multiply(m_world, m_view), m_projection);
    const std::byte* vertex =
        m_stream->data() + m_streamOffset + std::uint64_t(StartVertex) * m_streamStride;
    for (std::size_t i = 0; i < std::size_t(vertexCount); ++i, vertex += m_streamStride) {
        float position[3];
        std::memcpy(position, vertex, sizeof(position));
        DWORD diffuse = 0xFFFFFFFF;
        if (hasDiffuse) std::memcpy(&diffuse, vertex + 12, sizeof(diffuse));
        transformed[i] = transformVertex(toClip, position[0], position[1], position[2],
                                         lit ? 0 : diffuse & 0x00FFFFFF);
    }
    m_fingerprint.draw(PrimitiveType, transformed, std::size_t(vertexCount), depth, lastPixel);
    return D3D_OK;
}

}  // namespace d3d9
