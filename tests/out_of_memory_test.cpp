// The platform calls when the heap says no: each answers with its failure
// value, lets no exception out, and works again once memory is back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "pictures.h"
#include "tiny_device.h"

namespace {
bool heapRefuses = false;
}  // namespace

// Every allocation of this test program goes through here; the array and
// aligned forms end up in these two as well.
void* operator new(std::size_t size) {
    if (heapRefuses) throw std::bad_alloc();
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return heapRefuses ? nullptr : std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

class HeapRefuses : public ::testing::Test {
protected:
    void TearDown() override { heapRefuses = false; }
    // `call` with the heap refusing everything; its answer, never an exception.
    template <class Call>
    auto refused(Call call) {
        heapRefuses = true;
        auto answer = call();
        heapRefuses = false;
        return answer;
    }
    void dispatchAll() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
};

// A new client size needs new stretch tables; without them the frame is
// lost, and the next present with memory back shows the right picture.
TEST_F(HeapRefuses, PresentToANewSizeFailsAndRecovers) {
    TinyDevice tiny(4, 2);
    tiny.draw(D3DPT_LINELIST, {tiny.at(0, 0), tiny.at(3, 0)});
    for (const win32::ClientSize size : {win32::ClientSize{8, 4}, win32::ClientSize{3, 1}}) {
        tiny.desktop.resize(tiny.window, size);
        dispatchAll();
        EXPECT_EQ(refused([&] { return tiny.device->Present(nullptr, nullptr, nullptr, nullptr); }),
                  E_OUTOFMEMORY)
            << size.width << " x " << size.height;
    }
    tiny.desktop.resize(tiny.window, {8, 4});
    dispatchAll();
    EXPECT_EQ(pictures::toText(tiny.present(), pictures::black), "\n########\n########\n........\n........");
}

TEST_F(HeapRefuses, DrawsCreationsAndPostsSayNo) {
    TinyDevice tiny(4, 2);
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(tiny.device->CreateVertexBuffer(64 * 16, 0, 0x42, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    tiny.device->SetStreamSource(0, buffer, 0, 16);
    buffer->Release();
    tiny.device->BeginScene();
    EXPECT_EQ(refused([&] { return tiny.device->DrawPrimitive(D3DPT_LINESTRIP, 0, 63); }), E_OUTOFMEMORY)
        << "a longer draw than any before";
    EXPECT_EQ(tiny.device->DrawPrimitive(D3DPT_LINESTRIP, 0, 63), D3D_OK) << "and again with memory";
    tiny.device->EndScene();

    buffer = nullptr;
    EXPECT_EQ(refused([&] {
                  return tiny.device->CreateVertexBuffer(64, 0, 0x42, D3DPOOL_MANAGED, &buffer, nullptr);
              }),
              E_OUTOFMEMORY);
    EXPECT_EQ(buffer, nullptr);

    D3DPRESENT_PARAMETERS parameters = {};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    IDirect3DDevice9* second = nullptr;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(FAILED(refused([&] {
        return tiny.direct3d->CreateDevice(0, D3DDEVTYPE_HAL, tiny.window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                           &parameters, &second);
    })));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(refused([] { return Direct3DCreate9(D3D_SDK_VERSION); }), nullptr);

    // The queue has room for some messages before it needs more memory.
    EXPECT_FALSE(refused([&] {
        BOOL posted = TRUE;
        for (int i = 0; i < 10000 && posted; ++i) posted = PostMessageW(tiny.window, WM_NULL, 0, 0);
        return posted;
    }));
    dispatchAll();
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"Refused";
    EXPECT_EQ(refused([&] { return RegisterClassExW(&wc); }), 0);
    EXPECT_EQ(refused([] {
                  return CreateWindowExW(0, L"TinyDevice", L"", 0, 0, 0, 4, 4, nullptr, nullptr, nullptr, nullptr);
              }),
              nullptr);
}

}  // namespace
