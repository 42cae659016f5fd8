// A vertex buffer in ordinary memory; every pool behaves as the managed one,
// but a device counts the buffers of its default pool, which on the platform
// live in video memory and keep it from being reset.
#pragma once

#include <cstddef>
#include <memory>

#include "d3d9_ref_counted.h"

namespace d3d9 {

class VertexBuffer final : public RefCounted<IDirect3DVertexBuffer9> {
public:
    // Lengths above this are refused as absurd rather than attempted.
    static constexpr UINT maxLength = 256u << 20;

    // How many buffers of a device's default pool are alive; shared by the
    // device and its buffers, which may outlive it.
    using PoolTally = std::shared_ptr<long>;

    // D3D_OK and a buffer, or the failure to hand back from CreateVertexBuffer.
    static HRESULT create(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, const PoolTally& defaultPool,
                          IDirect3DVertexBuffer9** buffer);

    HRESULT STDMETHODCALLTYPE Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData,
                                   DWORD Flags) override;
    HRESULT STDMETHODCALLTYPE Unlock() override;
    HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

    // How many buffers exist right now, for soak runs that look for leaks.
    static long liveCount() { return s_live; }

    const std::byte* data() const { return m_data.get(); }
    UINT size() const { return m_desc.Size; }
    bool isLocked() const { return m_locked; }

private:
    VertexBuffer(std::unique_ptr<std::byte[]> data, const D3DVERTEXBUFFER_DESC& desc, PoolTally tally);
    ~VertexBuffer() override;

    static inline long s_live = 0;

    std::unique_ptr<std::byte[]> m_data;
    D3DVERTEXBUFFER_DESC m_desc;
    PoolTally m_tally;  // the device's default-pool count, for buffers of that pool only
    bool m_locked = false;
};

}  // namespace d3d9
