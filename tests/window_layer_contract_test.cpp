// What the Win32 stand-in promises where a window procedure does more than
// our program does: looks at the queue while a message is sent to it,
// destroys its window while it is being made or shown, keeps an old handle,
// or calls in from another thread; and whose failure an error box says.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "null_backend.h"
#include "tiny_device.h"
#include "win32_platform.h"

namespace {

struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{0x" << std::hex << s.message << std::dec << ", " << s.wParam << ", " << LOWORD(s.lParam) << "x"
               << HIWORD(s.lParam) << "}";
}

// What the window procedure sees, and what it does on a message: set by each case.
std::vector<Seen> seen;
std::function<void(HWND, UINT, WPARAM, LPARAM)> onMessage;

LRESULT CALLBACK scriptedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back({message, wParam, message == WM_NCCREATE || message == WM_CREATE ? 0 : lParam});
    if (onMessage) onMessage(hwnd, message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LPARAM sizeParam(int width, int height) { return LPARAM(width | (height << 16)); }

class Layer : public ::testing::Test {
protected:
    void SetUp() override {
        seen.clear();
        onMessage = nullptr;
        win32::installBackend(&desktop);
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = scriptedProc;
        wc.lpszClassName = L"Scripted";
        RegisterClassExW(&wc);
    }
    void TearDown() override {
        onMessage = nullptr;
        for (HWND window : desktop.windows()) DestroyWindow(window);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        win32::installBackend(nullptr);
    }
    static HWND create() {
        return CreateWindowExW(0, L"Scripted", L"", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                               nullptr);
    }
    static bool sawMessage(UINT message) {
        for (const Seen& s : seen)
            if (s.message == message) return true;
        return false;
    }
    win32::NullWindowBackend desktop;
};

// A procedure that looks at the queue while a WM_SIZE is sent to it (as a
// modal loop does) goes on with the sizes not handled yet, then with the new
// one: it sees each once, in the order the desktop produced them, and ends
// knowing the size the window has.
TEST_F(Layer, NestedLookAtTheQueueKeepsTheDesktopsOrder) {
    HWND window = create();
    ShowWindow(window, SW_SHOW);
    seen.clear();
    desktop.resize(window, {100, 100});
    desktop.resize(window, {200, 200});
    bool resizedDuring = false;
    onMessage = [&](HWND hwnd, UINT message, WPARAM, LPARAM) {
        if (message != WM_SIZE || resizedDuring) return;
        resizedDuring = true;
        desktop.resize(hwnd, {300, 300});
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    };
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(seen, (std::vector<Seen>{{WM_SIZE, SIZE_RESTORED, sizeParam(100, 100)},
                                       {WM_SIZE, SIZE_RESTORED, sizeParam(200, 200)},
                                       {WM_SIZE, SIZE_RESTORED, sizeParam(300, 300)}}));
    EXPECT_EQ(desktop.window(window)->size, (win32::ClientSize{300, 300}));
}

// A window destroyed by its own procedure while it is being made is no
// window: CreateWindowExW returns none, after WM_DESTROY and WM_NCDESTROY.
TEST_F(Layer, WindowDestroyedWhileBeingMadeIsNone) {
    for (const UINT during : {UINT(WM_NCCREATE), UINT(WM_CREATE)}) {
        SCOPED_TRACE(during == WM_NCCREATE ? "WM_NCCREATE" : "WM_CREATE");
        seen.clear();
        onMessage = [during](HWND hwnd, UINT message, WPARAM, LPARAM) {
            if (message == during) DestroyWindow(hwnd);
        };
        EXPECT_EQ(create(), nullptr);
        EXPECT_TRUE(sawMessage(WM_DESTROY));
        EXPECT_TRUE(sawMessage(WM_NCDESTROY));
        EXPECT_TRUE(desktop.windows().empty());
    }
}

// A window its WM_SHOWWINDOW handler destroys is left alone by the rest of
// ShowWindow: no WM_SIZE for it, and nothing written to what it was.
TEST_F(Layer, WindowDestroyedByItsShowWindowIsLeftAlone) {
    HWND window = create();
    onMessage = [](HWND hwnd, UINT message, WPARAM, LPARAM) {
        if (message == WM_SHOWWINDOW) DestroyWindow(hwnd);
    };
    seen.clear();
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(sawMessage(WM_SIZE));
}

// An old handle names nothing, even where a new window takes its place, and
// neither does a made-up one: each call fails with its failure value and
// the platform's last error.
TEST_F(Layer, StaleAndMadeUpHandlesAreRefused) {
    HWND old = create();
    ASSERT_TRUE(DestroyWindow(old));
    HWND young = create();
    ASSERT_NE(young, nullptr);
    EXPECT_NE(young, old);
    for (HWND handle : {old, reinterpret_cast<HWND>(std::uintptr_t{0x12345}), HWND(nullptr)}) {
        SetLastError(0);
        EXPECT_FALSE(IsWindow(handle));
        EXPECT_FALSE(ShowWindow(handle, SW_SHOW));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_FALSE(PostMessageW(handle, WM_NULL, 0, 0));
        EXPECT_FALSE(IsZoomed(handle));
        RECT client;
        EXPECT_FALSE(GetClientRect(handle, &client));
        EXPECT_FALSE(DestroyWindow(handle));
    }
    EXPECT_TRUE(IsWindow(young)) << "the new window is untouched";
}

// Handles hold 32 bits on every build: a slot used 65,536 times over comes
// round to its first handles again, and every window it holds meanwhile is
// still reached and destroyed by its own.
TEST_F(Layer, HandlesComeRoundWithinThirtyTwoBits) {
    HWND first = nullptr;
    for (int i = 0; i <= 0x10000; ++i) {
        // One pixel: the null desktop keeps each window's pixels.
        HWND window = CreateWindowExW(0, L"Scripted", L"", WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                      nullptr);
        ASSERT_NE(window, nullptr) << "window " << i;
        ASSERT_LE(reinterpret_cast<std::uintptr_t>(window), std::uintptr_t{0xFFFFFFFF}) << "window " << i;
        if (i == 0) first = window;
        EXPECT_TRUE(i != 0x10000 || window == first) << "round again";
        ASSERT_TRUE(DestroyWindow(window)) << "window " << i;
    }
    EXPECT_TRUE(desktop.windows().empty());
}

// Everything runs on the thread that installed the backend (the one that
// enters WinMain): a call from another is refused, not undefined.
TEST_F(Layer, CallsFromAnotherThreadAreRefused) {
    HWND window = create();
    ShowWindow(window, SW_SHOW);
    struct {
        BOOL isWindow = TRUE, shown = TRUE, posted = TRUE, destroyed = TRUE;
        HWND created = reinterpret_cast<HWND>(1);
        DWORD error = 0;
    } other;
    std::thread([&] {
        other.isWindow = IsWindow(window);
        other.shown = ShowWindow(window, SW_HIDE);
        other.posted = PostMessageW(window, WM_CLOSE, 0, 0);
        other.destroyed = DestroyWindow(window);
        other.created = create();
        other.error = GetLastError();
    }).join();
    EXPECT_FALSE(other.isWindow);
    EXPECT_FALSE(other.shown);
    EXPECT_FALSE(other.posted);
    EXPECT_FALSE(other.destroyed);
    EXPECT_EQ(other.created, nullptr);
    EXPECT_EQ(other.error, DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(desktop.window(window)->shown, win32::ShowState::Normal);
}

// The device keeps its window's handle: once the window is gone, a present
// to it is refused rather than made to whatever holds that place now.
TEST(DeviceAndLayer, PresentToAWindowThatIsGoneIsRefused) {
    TinyDevice tiny(4, 2);
    ASSERT_TRUE(DestroyWindow(tiny.window));
    EXPECT_EQ(tiny.device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
}

// A box says the reason of the failure it follows, and no other: not one
// already said in its own line, not one of a call that failed before a
// later one began.
TEST_F(Layer, ErrorBoxSaysOnlyTheReasonOfItsOwnFailure) {
    const std::string name = win32::programName();
    const struct {
        const char* what;
        std::function<void()> before;
        const char* line;
    } cases[] = {
        {"the failure it follows",
         [] { win32::recordFailure(win32::failureOf<win32::Why::WindowNotCreated>("no room on the desktop")); },
         ": failed: no room on the desktop\n"},
        {"one said in its own line during frames", [] {
             win32::recordFailure(win32::failureOf<win32::Why::WindowNotCreated>("no room on the desktop"));
             win32::sayFailure(win32::failureOf<win32::Why::CannotPresent>("the display went to sleep"));
         },
         ": failed\n"},
        {"one of an earlier call, before a call that failed without a reason", [] {
             win32::recordFailure(win32::failureOf<win32::Why::WindowNotCreated>("no room on the desktop"));
             CreateWindowExW(0, L"Unknown", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
         },
         ": failed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::testing::internal::CaptureStderr();
        c.before();
        const std::string before = ::testing::internal::GetCapturedStderr();
        ::testing::internal::CaptureStderr();
        MessageBoxW(nullptr, L"failed", L"", MB_OK | MB_ICONERROR);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), name + c.line) << "said before: " << before;
    }
}

}  // namespace
