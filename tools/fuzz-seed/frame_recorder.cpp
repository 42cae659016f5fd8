/*
 * Gathers one frame while the real device goes on drawing it. Clears and the vertex source are
 * kept as they are set; the first draw fixes the state shared by the whole frame, and each draw
 * adds its own copy of the vertices and world matrix. Anything a frame cannot hold is noted rather
 * than failed on the spot, so the calls still reach the device and the error surfaces when the
 * frame is asked for.
 */
#include "frame_recorder.h"

#include <algorithm>
#include <stdexcept>

using d3d9::fuzz::Draw;
using d3d9::fuzz::Frame;

// Returns a copy and changes nothing, so it can be called repeatedly. A refusal is reported ahead
// of a missing clear or draw.
Frame FrameRecorder::frame() const {
    if (!m_refused.empty()) throw std::runtime_error(m_refused);
    if (!m_state || !m_cleared) throw std::runtime_error("no cleared frame with draws was drawn");
    Frame frame = *m_state;
    frame.draws = m_draws;
    return frame;
}

void FrameRecorder::refuse(const std::string& why) {
    if (m_refused.empty()) m_refused = why;
}

HRESULT FrameRecorder::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                             DWORD stencil) {
    // A count of 0 means the whole target, with no rectangles.
    if (count != 0 || (flags & ~DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER)) != 0)
        refuse("a clear of part of the target, or of the stencil");
    if (flags & D3DCLEAR_TARGET) {
        if (m_cleared && color != m_color) refuse("two clears to different colours");
        m_color = color;
        m_cleared = true;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        if (m_clearedDepth && z != m_z) refuse("two clears to different depths");
        m_z = z;
        m_clearedDepth = true;
    }
    // Also catches a clear after the last draw, so one recorder serves a single frame.
    if (!m_draws.empty()) refuse("a clear between draws");
    return m_real->Clear(count, rects, flags, color, z, stencil);
}

HRESULT FrameRecorder::SetFVF(DWORD fvf) {
    m_fvf = fvf;
    return m_real->SetFVF(fvf);
}

HRESULT FrameRecorder::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    // No reference is taken: the buffer must stay alive until the draws that use it have read it.
    if (stream == 0) m_stream = buffer, m_offset = offset, m_stride = stride;
    return m_real->SetStreamSource(stream, buffer, offset, stride);
}

Frame FrameRecorder::frameState() {
    Frame state;
    state.color = m_color;
    state.z = m_z;
    state.fvf = m_fvf;
    state.stride = m_stride;
    m_real->GetTransform(D3DTS_VIEW, &state.view);
    m_real->GetTransform(D3DTS_PROJECTION, &state.projection);
    m_real->GetRenderState(D3DRS_ZFUNC, &state.zFunction);
    m_real->GetRenderState(D3DRS_LASTPIXEL, &state.lastPixel);
    m_real->GetRenderState(D3DRS_LIGHTING, &state.lighting);
    return state;
}

HRESULT FrameRecorder::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) {
    if (!m_state)
        m_state = frameState();
    else if (!(frameState() == *m_state))
        refuse("a format, stride, view, projection or render state that changes between draws");

    Draw draw;
    // Slots number the buffers by first use: draws from A, B, A get 0, 1, 0. The insertion returns
    // a fresh iterator, as growth invalidates the old one.
    auto known = std::find(m_buffers.begin(), m_buffers.end(), m_stream);
    if (known == m_buffers.end()) known = m_buffers.insert(known, m_stream);
    draw.slot = int(known - m_buffers.begin());
    if (draw.slot >= Draw::bufferSlots) refuse("more vertex buffers than a frame's slots");
    D3DVERTEXBUFFER_DESC desc = {};
    void* data = nullptr;
    if (!m_stream || FAILED(m_stream->GetDesc(&desc)) || FAILED(m_stream->Lock(0, 0, &data, 0))) {
        refuse("a draw from no buffer, or one that cannot be read");
    } else {
        const auto* bytes = static_cast<const std::byte*>(data);
        // The whole buffer is copied, so refilling it for a later draw leaves this one intact.
        draw.vertices.assign(bytes, bytes + desc.Size);
        m_stream->Unlock();
    }
    draw.offset = m_offset;
    draw.type = type;
    draw.start = start;
    draw.count = count;
    // Kept per draw and left out of the shared state, so the world matrix may change between
    // draws.
    m_real->GetTransform(D3DTS_WORLD, &draw.world);
    m_draws.push_back(std::move(draw));
    return m_real->DrawPrimitive(type, start, count);
}
