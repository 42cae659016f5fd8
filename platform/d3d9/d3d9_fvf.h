// The flexible vertex formats the device reads: a position, and optionally a
// diffuse colour right after it.
#pragma once

#include <d3d9.h>

namespace d3d9 {

inline bool isSupportedFvf(DWORD fvf) {
    return fvf == D3DFVF_XYZ || fvf == (D3DFVF_XYZ | D3DFVF_DIFFUSE);
}

inline UINT vertexSize(DWORD fvf) { return (fvf & D3DFVF_DIFFUSE) ? 16 : 12; }

}  // namespace d3d9
