/*
 * Creates vertex buffers and lends out their memory. A request that passes create's checks gets
 * zeroed storage, and the constructor counts the buffer in s_live and, for D3DPOOL_DEFAULT alone,
 * in the caller's tally; the destructor takes both counts back. Lock points into that storage, and
 * m_locked refuses a second Lock until Unlock.
 */
#include "d3d9_vertex_buffer.h"

#include <new>

#include "d3d9_fvf.h"

namespace d3d9 {

HRESULT VertexBuffer::create(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, const PoolTally& defaultPool,
                             IDirect3DVertexBuffer9** buffer) {
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0 || length > maxLength || pool == D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
    // With a vertex format named, the buffer must hold at least one vertex.
    if (fvf != 0 && (!isSupportedFvf(fvf) || length < vertexSize(fvf))) return D3DERR_INVALIDCALL;

    // The nothrow form turns a failed allocation into E_OUTOFMEMORY instead of an exception
    // crossing the COM interface.
    std::unique_ptr<std::byte[]> data(new (std::nothrow) std::byte[length]());
    if (!data) return E_OUTOFMEMORY;
    const D3DVERTEXBUFFER_DESC desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool,
                                       length, fvf};
    *buffer = new (std::nothrow) VertexBuffer(std::move(data), desc, pool == D3DPOOL_DEFAULT ? defaultPool : nullptr);
    return *buffer ? D3D_OK : E_OUTOFMEMORY;
}

VertexBuffer::VertexBuffer(std::unique_ptr<std::byte[]> data, const D3DVERTEXBUFFER_DESC& desc, PoolTally tally)
    : m_data(std::move(data)), m_desc(desc), m_tally(std::move(tally)) {
    ++s_live;
    if (m_tally) ++*m_tally;
}

VertexBuffer::~VertexBuffer() {
    --s_live;
    if (m_tally) --*m_tally;
}

// The offset is checked first so that the subtraction cannot wrap. In a buffer of 48 bytes, offset
// 36 allows a size up to 12; 16 is refused and leaves *ppbData null.
HRESULT VertexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD) {
    if (!ppbData) return D3DERR_INVALIDCALL;
    *ppbData = nullptr;
    // A size of 0 locks everything from the offset on.
    if (m_locked || OffsetToLock > m_desc.Size || SizeToLock > m_desc.Size - OffsetToLock)
        return D3DERR_INVALIDCALL;
    m_locked = true;
    *ppbData = m_data.get() + OffsetToLock;
    return D3D_OK;
}

HRESULT VertexBuffer::Unlock() {
    if (!m_locked) return D3DERR_INVALIDCALL;
    m_locked = false;
    return D3D_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* pDesc) {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = m_desc;
    return D3D_OK;
}

}  // namespace d3d9
