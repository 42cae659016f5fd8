// The device's contract beyond drawing: what it refuses, what it keeps, and
// the lifetimes of its objects.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include "pictures.h"
#include "tiny_device.h"
#include "win32_platform.h"

namespace {

// The tests check results, written-back values, object lifetimes and pictures, on a small device
// and window that TinyDevice sets up for each test. Refusals are mostly tables of cases run in
// order against one shared device, so a case that left something locked or open would change what
// later cases see. This helper gives them managed buffers of 16-byte vertices (three floats and a
// colour), so 64 bytes hold four. The caller owns the reference returned and must release it; a
// failed creation shows only as a null result, since the call's own result is dropped.
IDirect3DVertexBuffer9* makeBuffer(IDirect3DDevice9* device, UINT length) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    device->CreateVertexBuffer(length, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED, &buffer,
                               nullptr);
    return buffer;
}

// D3D_SDK_VERSION is 32, so 31 and 33 are its neighbours on both sides. Release returns the
// references left, and 0 shows that creation hands out exactly one.
TEST(Direct3D, CreateRefusesAnyOtherVersion) {
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    EXPECT_EQ(Direct3DCreate9(33), nullptr);
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    EXPECT_EQ(direct3d->Release(), 0u);
}

// What it refuses, and the failure it names for the box that follows: one
// of the platform's own where the platform could not, none where the call
// itself was wrong.
TEST(Direct3D, CreateDeviceChecksItsArgumentsAndNamesWhatFailed) {
    TinyDevice tiny(8, 6);
    // The valid baseline: each case copies it and spoils one thing, so a refusal can be put down
    // to that one change.
    D3DPRESENT_PARAMETERS good = {};
    good.Windowed = TRUE;
    good.SwapEffect = D3DSWAPEFFECT_DISCARD;
    good.hDeviceWindow = tiny.window;
    good.EnableAutoDepthStencil = TRUE;
    good.AutoDepthStencilFormat = D3DFMT_D16;

    using win32::Why;
    // Each spoil function gets references to the case's own parameters, adapter and flags. The
    // last case changes the desktop shared by all cases instead, and nothing undoes that, so a
    // case added after it would also run with presentation failing.
    const struct {
        const char* what;
        std::function<void(D3DPRESENT_PARAMETERS&, UINT&, DWORD&)> spoil;
        HRESULT expected;
        std::optional<Why> failure;
    } cases[] = {
        {"another adapter", [](auto&, UINT& adapter, DWORD&) { adapter = 1; }, D3DERR_INVALIDCALL, {}},
        {"no vertex processing", [](auto&, UINT&, DWORD& flags) { flags = 0; }, D3DERR_INVALIDCALL, {}},
        {"two kinds of vertex processing",
         [](auto&, UINT&, DWORD& flags) { flags |= D3DCREATE_HARDWARE_VERTEXPROCESSING; },
         D3DERR_INVALIDCALL, {}},
        {"full screen", [](auto& p, UINT&, DWORD&) { p.Windowed = FALSE; }, D3DERR_INVALIDCALL, {}},
        {"no window", [](auto& p, UINT&, DWORD&) { p.hDeviceWindow = reinterpret_cast<HWND>(8); },
         D3DERR_INVALIDCALL, {}},
        {"a depth format with stencil",
         [](auto& p, UINT&, DWORD&) { p.AutoDepthStencilFormat = D3DFMT_D24S8; }, D3DERR_NOTAVAILABLE, {}},
        {"an absurd back buffer", [](auto& p, UINT&, DWORD&) { p.BackBufferWidth = 1u << 20; },
         D3DERR_INVALIDCALL, Why::BackBufferTooLarge},
        {"a window nothing can be shown in",
         [&](auto&, UINT&, DWORD&) { tiny.desktop.failPresentation("no pixel format for this screen"); },
         D3DERR_NOTAVAILABLE, Why::CannotPresent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        D3DPRESENT_PARAMETERS parameters = good;
        UINT adapter = D3DADAPTER_DEFAULT;
        DWORD flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
        // Leaves an earlier failure behind on purpose. A case that expects none passes only if
        // CreateDevice clears the old record, and one that expects a reason must replace it.
        win32::recordFailure(win32::failureOf<Why::WindowNotCreated>("an earlier call's"));
        c.spoil(parameters, adapter, flags);
        // A non-null start value, never dereferenced, so the null check below proves that a
        // refused call writes null to the out-pointer.
        IDirect3DDevice9* device = reinterpret_cast<IDirect3DDevice9*>(1);
        EXPECT_EQ(tiny.direct3d->CreateDevice(adapter, D3DDEVTYPE_HAL, tiny.window, flags, &parameters,
                                              &device),
                  c.expected);
        EXPECT_EQ(device, nullptr);
        EXPECT_EQ(win32::recordedFailure(), c.failure);
    }
    // The parameters are good here and only the out-pointer is missing. The desktop still cannot
    // present after the last case, so the expected D3DERR_INVALIDCALL, not D3DERR_NOTAVAILABLE,
    // also shows that the argument is judged first.
    EXPECT_EQ(tiny.direct3d->CreateDevice(0, D3DDEVTYPE_HAL, tiny.window,
                                          D3DCREATE_SOFTWARE_VERTEXPROCESSING, &good, nullptr),
              D3DERR_INVALIDCALL);
}

TEST(Direct3D, DeviceKeepsItsDirect3DObjectAlive) {
    TinyDevice tiny(4, 4);
    // Release returns the count that is left, so the pair reads the count without changing it: 2
    // goes to 3 and back to 2.
    tiny.direct3d->AddRef();
    EXPECT_EQ(tiny.direct3d->Release(), 2u) << "one reference ours, one the device's";
}

TEST(Device, LightingIsOnAndDepthTestingOnByDefault) {
    TinyDevice tiny(4, 4);
    // The device is created here directly and no state is set on it before the reads, so they see
    // the defaults. The depth setting matters: in Direct3D 9, D3DRS_ZENABLE starts as D3DZB_TRUE
    // only when EnableAutoDepthStencil is set.
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    IDirect3DDevice9* fresh = nullptr;
    ASSERT_EQ(tiny.direct3d->CreateDevice(0, D3DDEVTYPE_HAL, tiny.window,
                                          D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &fresh),
              D3D_OK);
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } defaults[] = {{D3DRS_LIGHTING, TRUE},       {D3DRS_ZENABLE, D3DZB_TRUE},
                    {D3DRS_ZWRITEENABLE, TRUE},   {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
                    {D3DRS_LASTPIXEL, TRUE},      {D3DRS_ALPHABLENDENABLE, FALSE}};
    for (const auto& d : defaults) {
        // No expected default equals this value, so a GetRenderState that succeeded without
        // writing would still fail the comparison.
        DWORD value = 0xDEAD;
        EXPECT_EQ(fresh->GetRenderState(d.state, &value), D3D_OK);
        EXPECT_EQ(value, d.value) << "render state " << d.state;
    }
    fresh->Release();
}

TEST(Device, RefusesInvalidCalls) {
    TinyDevice tiny(4, 4);
    IDirect3DDevice9* device = tiny.device;
    IDirect3DVertexBuffer9* buffer = makeBuffer(device, 64);  // four vertices
    // Shared by the creation cases, as data is by the lock cases. Both must still be null after
    // the loop, so no refused call may hand anything out.
    IDirect3DVertexBuffer9* out = nullptr;
    void* data = nullptr;
    D3DMATRIX matrix = {};

    // The calls run in table order on one device and one 64-byte buffer. The unlock case relies on
    // the refused locks before it having left the buffer unlocked, and the last two on no scene
    // having been begun. Among the numbers, a lock of 40 bytes at 32 would end at 72, and an
    // 8-byte buffer is half a vertex.
    const struct {
        const char* what;
        std::function<HRESULT()> call;
    } cases[] = {
        {"a zero-length buffer",
         [&] { return device->CreateVertexBuffer(0, 0, 0x42, D3DPOOL_MANAGED, &out, nullptr); }},
        {"an absurd buffer length",
         [&] { return device->CreateVertexBuffer(0xFFFFFFF0u, 0, 0x42, D3DPOOL_MANAGED, &out, nullptr); }},
        {"a buffer shorter than one vertex",
         [&] { return device->CreateVertexBuffer(8, 0, 0x42, D3DPOOL_MANAGED, &out, nullptr); }},
        {"a buffer with no out-pointer",
         [&] { return device->CreateVertexBuffer(64, 0, 0x42, D3DPOOL_MANAGED, nullptr, nullptr); }},
        {"a shared handle", [&] {
             HANDLE shared = nullptr;
             return device->CreateVertexBuffer(64, 0, 0x42, D3DPOOL_MANAGED, &out, &shared);
         }},
        {"a lock with no out-pointer", [&] { return buffer->Lock(0, 0, nullptr, 0); }},
        {"a lock past the end", [&] { return buffer->Lock(32, 40, &data, 0); }},
        {"a lock starting past the end", [&] { return buffer->Lock(65, 0, &data, 0); }},
        {"an unlock of an unlocked buffer", [&] { return buffer->Unlock(); }},
        {"an unknown vertex format", [&] { return device->SetFVF(0x142); }},
        {"a second stream", [&] { return device->SetStreamSource(1, buffer, 0, 16); }},
        {"an unknown transform", [&] { return device->SetTransform(D3DTRANSFORMSTATETYPE(99), &matrix); }},
        {"a depth function that is none", [&] { return device->SetRenderState(D3DRS_ZFUNC, 99); }},
        {"no depth function at all", [&] { return device->SetRenderState(D3DRS_ZFUNC, 0); }},
        {"a depth buffer type that is none", [&] { return device->SetRenderState(D3DRS_ZENABLE, 7); }},
        {"a null matrix", [&] { return device->SetTransform(D3DTS_WORLD, nullptr); }},
        {"a stencil clear without stencil",
         [&] { return device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0); }},
        {"a depth clear beyond 1", [&] { return device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0); }},
        {"rectangles counted but not given",
         [&] { return device->Clear(2, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0); }},
        {"present of a part", [&] {
             const RECT part = {0, 0, 2, 2};
             return device->Present(&part, nullptr, nullptr, nullptr);
         }},
        {"an end without a scene", [&] { return device->EndScene(); }},
        {"a draw outside a scene", [&] {
             // One line needs 32 of the buffer's 64 bytes, so the stream itself is good and the
             // missing scene is left as the reason for the refusal.
             device->SetStreamSource(0, buffer, 0, 16);
             return device->DrawPrimitive(D3DPT_LINELIST, 0, 1);
         }},
    };
    for (const auto& c : cases) EXPECT_EQ(c.call(), D3DERR_INVALIDCALL) << c.what;
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(data, nullptr);
    buffer->Release();
}

TEST(Device, RefusesDrawsThatWouldReadOutsideTheStream) {
    TinyDevice tiny(4, 4);
    IDirect3DDevice9* device = tiny.device;
    IDirect3DVertexBuffer9* buffer = makeBuffer(device, 64);  // four vertices

    // A list of n lines reads 2n vertices and a strip n + 1, and the read ends at offset + (start
    // + vertices - 1) * stride + 16. Two listed lines end at 3 * 16 + 16 = 64, which just fits; an
    // offset of 4 makes it 68, and a three-line strip from vertex 1 ends at 80. In 32 bits,
    // 0x80000000 lines would double to 0 vertices, and start 0xFFFFFFFF plus one would come to 0,
    // so the sums must not be done in 32 bits.
    const struct {
        const char* what;
        D3DPRIMITIVETYPE type;
        UINT start, count, offset, stride;
        HRESULT expected;
    } cases[] = {
        {"two lines of four vertices", D3DPT_LINELIST, 0, 2, 0, 16, D3D_OK},
        {"a strip of three lines", D3DPT_LINESTRIP, 0, 3, 0, 16, D3D_OK},
        {"a line list past the end", D3DPT_LINELIST, 0, 3, 0, 16, D3DERR_INVALIDCALL},
        {"a strip past the end", D3DPT_LINESTRIP, 1, 3, 0, 16, D3DERR_INVALIDCALL},
        {"an offset that pushes past the end", D3DPT_LINELIST, 0, 2, 4, 16, D3DERR_INVALIDCALL},
        {"a start vertex that wraps around", D3DPT_LINESTRIP, 0xFFFFFFFFu, 1, 0, 16, D3DERR_INVALIDCALL},
        {"a count that wraps around", D3DPT_LINELIST, 0, 0x80000000u, 0, 16, D3DERR_INVALIDCALL},
        {"a stride shorter than a vertex", D3DPT_LINELIST, 0, 1, 0, 12, D3DERR_INVALIDCALL},
        {"no primitives", D3DPT_LINELIST, 0, 0, 0, 16, D3DERR_INVALIDCALL},
        {"triangles", D3DPT_TRIANGLELIST, 0, 1, 0, 16, D3DERR_INVALIDCALL},
        {"an unknown primitive type", D3DPRIMITIVETYPE(42), 0, 1, 0, 16, D3DERR_INVALIDCALL},
    };
    // The scene stays open for all the draws below, so none of them can be refused for lack of
    // one.
    device->BeginScene();
    for (const auto& c : cases) {
        device->SetStreamSource(0, buffer, c.offset, c.stride);
        EXPECT_EQ(device->DrawPrimitive(c.type, c.start, c.count), c.expected) << c.what;
    }
    // The last vertex's end, (start + vertices - 1) * stride + offset + size,
    // wraps past 2^64 to 65,552 here: exactly this buffer's length.
    IDirect3DVertexBuffer9* wrapping = makeBuffer(device, 65552);
    // A strip of 65,537 lines has 65,538 vertices, so start + vertices - 1 is 2^32 + 65,536. Times
    // this stride that is 2^64 + 65,536, of which 64 bits keep 65,536; the last vertex's 16 bytes
    // make it 65,552. A check that compares only the wrapped end would accept the draw.
    device->SetStreamSource(0, wrapping, 0, 0xFFFF0001u);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_LINESTRIP, 0xFFFFFFFFu, 65537), D3DERR_INVALIDCALL)
        << "a read whose end wraps around 64 bits";
    // The two vertices end at 0xFFFFFFF0 + 32, which is 2^32 + 16. Cut to 32 bits that is 16, well
    // inside the buffer, so the offset has to be added in a wider type.
    device->SetStreamSource(0, wrapping, 0xFFFFFFF0u, 16);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_LINELIST, 0, 1), D3DERR_INVALIDCALL) << "an offset near 4 GiB";
    wrapping->Release();

    device->SetStreamSource(0, nullptr, 0, 16);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_LINELIST, 0, 1), D3DERR_INVALIDCALL) << "no stream";
    void* data = nullptr;
    // The lock is held across the next two checks: the same stream that drew before is refused
    // while locked, and so is locking it again.
    buffer->Lock(0, 0, &data, 0);
    device->SetStreamSource(0, buffer, 0, 16);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_LINELIST, 0, 1), D3DERR_INVALIDCALL) << "a locked stream";
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL) << "a second lock";
    buffer->Unlock();
    device->EndScene();
    buffer->Release();
}

TEST(Device, LockGivesTheRequestedPartAndDescribesTheBuffer) {
    TinyDevice tiny(4, 4);
    IDirect3DVertexBuffer9* buffer = makeBuffer(tiny.device, 64);
    void* whole = nullptr;
    void* part = nullptr;
    // A size of 0 locks from the offset to the end, here the whole buffer. This lock only learns
    // the start address; the next one, a vertex further on, must return a pointer 16 bytes past
    // it, so the contents may not move between locks.
    ASSERT_EQ(buffer->Lock(0, 0, &whole, 0), D3D_OK);
    buffer->Unlock();
    ASSERT_EQ(buffer->Lock(16, 16, &part, 0), D3D_OK);
    buffer->Unlock();
    EXPECT_EQ(static_cast<char*>(part) - static_cast<char*>(whole), 16);
    D3DVERTEXBUFFER_DESC desc;
    ASSERT_EQ(buffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 64u);
    EXPECT_EQ(desc.FVF, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE));
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    buffer->Release();
}

// What is drawn is read at the call: changing or releasing the buffer, or the
// caller's matrix, afterwards changes nothing drawn.
TEST(Device, DrawsFromContentsAndTransformsAsTheyStandAtTheCall) {
    // A target of one row and five pixels: the line from pixel 0 to pixel 4 fills it completely,
    // so any displacement or loss shows in the text.
    TinyDevice tiny(5, 1);
    IDirect3DVertexBuffer9* buffer = makeBuffer(tiny.device, 32);
    const Vertex line[] = {tiny.at(0, 0), tiny.at(4, 0)};
    void* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    std::memcpy(data, line, sizeof(line));
    buffer->Unlock();

    // The identity, in Direct3D's row-vector layout, where _41 is the shift along x.
    D3DMATRIX world = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    tiny.device->SetTransform(D3DTS_WORLD, &world);
    world._41 = 100;  // would move the line off the target, had the device kept a pointer
    tiny.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1, 0);
    tiny.device->SetStreamSource(0, buffer, 0, 16);
    tiny.device->BeginScene();
    tiny.device->DrawPrimitive(D3DPT_LINELIST, 0, 1);
    buffer->Lock(0, 0, &data, 0);
    // With both vertices zeroed they fall on one point, so a draw that read the buffer later than
    // its call could not fill five pixels.
    std::memset(data, 0, 32);
    buffer->Unlock();
    buffer->Release();  // the device still holds it as its stream source
    tiny.device->EndScene();
    EXPECT_EQ(pictures::toText(tiny.present(), pictures::black), "\n#####");
}

// A window that can show nothing loses the device, as the platform's desktop
// does when it takes the display away: said once, then nothing is drawn and
// every present fails until the window can show again and the device is reset.
TEST(Device, LostDeviceSaysWhyOnceAndStaysLostUntilReset) {
    // The steps follow the device's states: working, lost while the window cannot show, ready to
    // be reset once it can, and working again after Reset. TestCooperativeLevel tells the two lost
    // states apart, while Present answers D3DERR_DEVICELOST in both.
    TinyDevice tiny(4, 2);
    tiny.draw(D3DPT_LINELIST, {tiny.at(0, 0), tiny.at(3, 0)});
    tiny.desktop.failPresentation("the compositor went away");
    ::testing::internal::CaptureStderr();
    // Three failing presents, but the captured text must hold a single line, so the reason is
    // reported on the loss and not once per frame.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(tiny.device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string(win32::programName()) + ": cannot present to the window: the compositor went away\n");
    EXPECT_EQ(tiny.device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // The back buffer's size stays 0, which asks for the client area's. The successful Reset below
    // writes the chosen 4 x 2 back into this structure.
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    EXPECT_EQ(tiny.device->Reset(&parameters), D3DERR_DEVICELOST) << "not while the window shows nothing";
    EXPECT_EQ(tiny.draw(D3DPT_LINELIST, {tiny.at(0, 1), tiny.at(3, 1)}), D3D_OK) << "succeeds, drawing nothing";

    // An empty reason lets the window show again. That alone does not revive the device: it only
    // moves from lost to waiting for a reset.
    tiny.desktop.failPresentation({});
    EXPECT_EQ(tiny.device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(tiny.device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST) << "lost until reset";
    ASSERT_EQ(tiny.device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(parameters.BackBufferWidth, 4u) << "the client area's size, written back";
    EXPECT_EQ(parameters.BackBufferHeight, 2u);
    EXPECT_EQ(tiny.device->TestCooperativeLevel(), D3D_OK);
    // Reset has turned lighting back on and dropped the vertex format, so both must be set again
    // before unlit coloured vertices can be drawn.
    tiny.device->SetRenderState(D3DRS_LIGHTING, FALSE);
    tiny.device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    tiny.draw(D3DPT_LINELIST, {tiny.at(0, 1), tiny.at(3, 1)});
    EXPECT_EQ(tiny.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Only the second row is black: the line drawn in the first row before the loss is gone.
    EXPECT_EQ(pictures::toText(tiny.present(), pictures::black), "\n....\n####");
}

// Reset takes every state back to the platform's defaults, keeps managed
// buffers, and is refused while a default-pool buffer lives.
TEST(Device, ResetRestoresDefaultsKeepsManagedBuffersAndWaitsForTheDefaultPool) {
    TinyDevice tiny(4, 2);
    IDirect3DVertexBuffer9* managed = nullptr;
    IDirect3DVertexBuffer9* videoMemory = nullptr;
    ASSERT_EQ(tiny.device->CreateVertexBuffer(32, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    ASSERT_EQ(tiny.device->CreateVertexBuffer(32, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_DEFAULT, &videoMemory, nullptr), D3D_OK);
    // Scales x and y by 2, so the projection's first element is 2 before the reset and reads 1
    // only if the identity came back.
    const D3DMATRIX scaled = {{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    tiny.device->SetTransform(D3DTS_PROJECTION, &scaled);
    tiny.device->SetStreamSource(0, managed, 0, 16);

    D3DPRESENT_PARAMETERS parameters = {};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // An unrelated failure planted before the refused Reset; the check after it passes only if
    // Reset clears the record.
    win32::recordFailure(win32::failureOf<win32::Why::NoMemoryForDevice>());
    EXPECT_EQ(tiny.device->Reset(&parameters), D3DERR_INVALIDCALL) << "a default-pool buffer lives";
    EXPECT_EQ(win32::recordedFailure(), std::nullopt) << "an earlier call's reason is not this refusal's";
    // This buffer was never set as a stream, so the test holds its last reference and the release
    // really frees it. The same Reset then succeeds, which shows that the buffer alone stood in
    // its way.
    videoMemory->Release();
    ASSERT_EQ(tiny.device->Reset(&parameters), D3D_OK);

    DWORD lighting = FALSE;
    tiny.device->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, DWORD(TRUE));
    D3DMATRIX projection;
    tiny.device->GetTransform(D3DTS_PROJECTION, &projection);
    EXPECT_EQ(projection.m[0][0], 1.0f) << "the identity again";
    tiny.device->BeginScene();
    EXPECT_EQ(tiny.device->DrawPrimitive(D3DPT_LINELIST, 0, 1), D3DERR_INVALIDCALL) << "no stream, no format";
    // Restores the two things the refused draw lacked. The managed buffer needs no new creation,
    // only to be bound again.
    tiny.device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    tiny.device->SetStreamSource(0, managed, 0, 16);
    EXPECT_EQ(tiny.device->DrawPrimitive(D3DPT_LINELIST, 0, 1), D3D_OK) << "the managed buffer survived";
    tiny.device->EndScene();
    managed->Release();
}

TEST(Device, BackBufferKeepsItsSizeAndPresentStretchesOverTheClientArea) {
    TinyDevice tiny(4, 2);
    tiny.draw(D3DPT_LINELIST, {tiny.at(0, 0), tiny.at(3, 0)});
    // Only the client area grows, with no Reset, so the back buffer stays 4 x 2. Each of its
    // pixels covers a 2 x 2 block of the 8 x 4 picture, and the one black row becomes the top two
    // rows.
    tiny.resizeClient({8, 4});
    const Image picture = tiny.present();
    ASSERT_EQ(picture.width, 8);
    ASSERT_EQ(picture.height, 4);
    EXPECT_EQ(pictures::toText(picture, pictures::black), "\n########\n########\n........\n........");
}

}  // namespace
