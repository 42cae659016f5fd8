// Stand-in for the Direct3D 9 <d3d9.h> on Linux: only what this program and its
// tests use, with the platform's names, values and layouts. The interfaces are
// structs of pure virtual methods, as the platform's own C++ headers declare them.
// Every enum ends in a ..._FORCE_DWORD member, as the platform's do, so that its
// range holds every value passed through it (D3DTS_WORLD is 256, beyond the
// named members): loading a value outside an enum's range is undefined.
#pragma once

#include <windows.h>

typedef DWORD D3DCOLOR;

#define D3D_SDK_VERSION 32
#define D3DADAPTER_DEFAULT 0

#define _FACD3D 0x876
// Sets the failure bit, the facility and the code side by side: 2156 is 0x86C, so
// D3DERR_INVALIDCALL comes to 0x8876086C. Where unsigned long has 64 bits, bit 31 is an ordinary
// value bit until the cast to the 32-bit HRESULT makes the result negative, which is what FAILED
// tests.
#define MAKE_D3DHRESULT(code) ((HRESULT)((1UL << 31) | (_FACD3D << 16) | (code)))
#define D3D_OK S_OK
#define D3DERR_NOTAVAILABLE MAKE_D3DHRESULT(2154)
#define D3DERR_DEVICELOST MAKE_D3DHRESULT(2152)
#define D3DERR_DEVICENOTRESET MAKE_D3DHRESULT(2153)
#define D3DERR_INVALIDCALL MAKE_D3DHRESULT(2156)
#define D3DERR_OUTOFVIDEOMEMORY MAKE_D3DHRESULT(380)

struct D3DMATRIX {
    // Two views of the same sixteen floats, row by row: _11 is m[0][0] and _43 is m[3][2]. A
    // member added outside the union would break the 64-byte size asserted below.
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};

struct D3DRECT {
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};

// Left incomplete: it is named only through the pointer Present takes, so a caller can pass null
// without a definition.
struct RGNDATA;

enum D3DDEVTYPE {
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
    D3DDEVTYPE_SW = 3,
    D3DDEVTYPE_FORCE_DWORD = 0x7fffffff,
};

enum D3DFORMAT {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_D24S8 = 75,
    D3DFMT_D16 = 80,
    D3DFMT_VERTEXDATA = 100,
    D3DFMT_FORCE_DWORD = 0x7fffffff,
};

enum D3DMULTISAMPLE_TYPE { D3DMULTISAMPLE_NONE = 0, D3DMULTISAMPLE_FORCE_DWORD = 0x7fffffff };

enum D3DSWAPEFFECT {
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
    D3DSWAPEFFECT_FORCE_DWORD = 0x7fffffff,
};

enum D3DPOOL {
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_SCRATCH = 3,
    D3DPOOL_FORCE_DWORD = 0x7fffffff,
};

enum D3DRESOURCETYPE { D3DRTYPE_VERTEXBUFFER = 6, D3DRTYPE_FORCE_DWORD = 0x7fffffff };

enum D3DPRIMITIVETYPE {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
    D3DPT_FORCE_DWORD = 0x7fffffff,
};

enum D3DTRANSFORMSTATETYPE { D3DTS_VIEW = 2, D3DTS_PROJECTION = 3, D3DTS_FORCE_DWORD = 0x7fffffff };
// The cast is needed because C++ does not turn an integer into an enum by itself. Index 0 gives
// 256 and index 3 gives 259, clear of the view and projection slots.
#define D3DTS_WORLDMATRIX(index) (D3DTRANSFORMSTATETYPE)((index) + 256)
#define D3DTS_WORLD D3DTS_WORLDMATRIX(0)

enum D3DRENDERSTATETYPE {
    D3DRS_ZENABLE = 7,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_LASTPIXEL = 16,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_FORCE_DWORD = 0x7fffffff,
};

enum D3DZBUFFERTYPE { D3DZB_FALSE = 0, D3DZB_TRUE = 1, D3DZB_USEW = 2, D3DZB_FORCE_DWORD = 0x7fffffff };

// Each value less one is a set of bits, 1 for less, 2 for equal and 4 for greater:
// D3DCMP_LESSEQUAL is 4, and 3 is less with equal; D3DCMP_NOTEQUAL is 6, and 5 is less with
// greater.
enum D3DCMPFUNC {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
    D3DCMP_FORCE_DWORD = 0x7fffffff,
};

#define D3DCLEAR_TARGET 0x00000001L
#define D3DCLEAR_ZBUFFER 0x00000002L
#define D3DCLEAR_STENCIL 0x00000004L

// Vertex format bits, joined with OR. Position and diffuse together describe a vertex of three
// floats followed by a D3DCOLOR, 16 bytes, which is then the tightly packed stride for
// SetStreamSource.
#define D3DFVF_XYZ 0x002
#define D3DFVF_DIFFUSE 0x040

#define D3DCREATE_SOFTWARE_VERTEXPROCESSING 0x00000020L
#define D3DCREATE_HARDWARE_VERTEXPROCESSING 0x00000040L
#define D3DCREATE_MIXED_VERTEXPROCESSING 0x00000080L

#define D3DPRESENT_INTERVAL_DEFAULT 0x00000000L
#define D3DPRESENT_INTERVAL_ONE 0x00000001L
// Uses the top bit, so it has to be kept in an unsigned type such as the UINT
// PresentationInterval; a signed 32-bit one would hold it as a negative number.
#define D3DPRESENT_INTERVAL_IMMEDIATE 0x80000000L

struct D3DPRESENT_PARAMETERS {
    // Zero width or height on a windowed device asks for the client area's size. CreateDevice and
    // Reset take the struct by non-const pointer and can write the size they chose back into it.
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    // Read only when EnableAutoDepthStencil is TRUE.
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT PresentationInterval;
};

struct D3DVERTEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    DWORD FVF;
};

// Callers reach these methods by their place in the declaration order, so implementations and
// callers must be built against the same declarations; reordering or inserting a method means
// rebuilding both.
struct IUnknown {
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    ~IUnknown() = default;  // objects die through Release, never through delete
};

struct IDirect3DDevice9;

struct IDirect3DVertexBuffer9 : public IUnknown {
    // Offset and size are in bytes, and zero for both locks the whole buffer. The pointer handed
    // back through ppbData is good only until Unlock.
    virtual HRESULT STDMETHODCALLTYPE Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData,
                                           DWORD Flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unlock() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC* pDesc) = 0;

protected:
    // Declared again in each interface because the implicit destructor would be public, and a
    // delete through this type would then compile. Being non-virtual, it also takes no place in
    // the virtual table.
    ~IDirect3DVertexBuffer9() = default;
};

struct IDirect3DDevice9 : public IUnknown {
    // Steers recovery: while it gives D3DERR_DEVICELOST there is nothing to do but ask again
    // later, and D3DERR_DEVICENOTRESET means Reset may now be tried.
    virtual HRESULT STDMETHODCALLTYPE TestCooperativeLevel() = 0;
    // Buffers in D3DPOOL_DEFAULT must be released before the call and made again after it. Render
    // states, transforms and the stream source go back to their defaults, so they have to be set
    // again too.
    virtual HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) = 0;
    // NOTE: called from a thread other than the one its window belongs to, or
    // for a window that is gone, the frame is dropped: D3DERR_INVALIDCALL.
    virtual HRESULT STDMETHODCALLTYPE Present(const RECT* pSourceRect, const RECT* pDestRect,
                                              HWND hDestWindowOverride,
                                              const RGNDATA* pDirtyRegion) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF,
                                                         D3DPOOL Pool,
                                                         IDirect3DVertexBuffer9** ppVertexBuffer,
                                                         HANDLE* pSharedHandle) = 0;
    virtual HRESULT STDMETHODCALLTYPE BeginScene() = 0;
    virtual HRESULT STDMETHODCALLTYPE EndScene() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags,
                                            D3DCOLOR Color, float Z, DWORD Stencil) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE State,
                                                   const D3DMATRIX* pMatrix) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State,
                                                   D3DMATRIX* pMatrix) = 0;
    // What Value means depends on State: D3DRS_ZENABLE takes a D3DZBUFFERTYPE and D3DRS_ZFUNC a
    // D3DCMPFUNC, both of which convert to DWORD without a cast.
    virtual HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) = 0;
    // Counts primitives, not vertices: 10 lines read 20 vertices as D3DPT_LINELIST but 11 as
    // D3DPT_LINESTRIP.
    virtual HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType,
                                                    UINT StartVertex, UINT PrimitiveCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFVF(DWORD FVF) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber,
                                                      IDirect3DVertexBuffer9* pStreamData,
                                                      UINT OffsetInBytes, UINT Stride) = 0;

protected:
    ~IDirect3DDevice9() = default;
};

struct IDirect3D9 : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType,
                                                   HWND hFocusWindow, DWORD BehaviorFlags,
                                                   D3DPRESENT_PARAMETERS* pPresentationParameters,
                                                   IDirect3DDevice9** ppReturnedDeviceInterface) = 0;

protected:
    ~IDirect3D9() = default;
};

// Reports failure by returning null, as there is no HRESULT to test. The caller owns the reference
// it gets and gives it back with Release.
IDirect3D9* WINAPI Direct3DCreate9(UINT SDKVersion);

static_assert(sizeof(D3DMATRIX) == 64);
static_assert((D3DFVF_XYZ | D3DFVF_DIFFUSE) == 0x42);
static_assert(D3DTS_WORLD == 256 && D3DTS_PROJECTION == 3);
// The methods take these enums by value, so their size is part of the call; the 0x7fffffff members
// need 31 bits and rule out a smaller type.
static_assert(sizeof(D3DTRANSFORMSTATETYPE) == 4 && sizeof(D3DPRIMITIVETYPE) == 4);
static_assert(D3DPT_LINELIST == 2 && D3DPT_LINESTRIP == 3);
static_assert(D3DCREATE_SOFTWARE_VERTEXPROCESSING == 0x20);
static_assert(D3DFMT_D16 == 80 && D3DSWAPEFFECT_DISCARD == 1);
static_assert(D3DERR_INVALIDCALL == (HRESULT)0x8876086C && D3DERR_NOTAVAILABLE == (HRESULT)0x8876086A);
static_assert(D3DERR_DEVICELOST == (HRESULT)0x88760868 && D3DERR_DEVICENOTRESET == (HRESULT)0x88760869);
