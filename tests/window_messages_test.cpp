// The Win32 stand-in's messages on the null backend: which the window
// procedure receives, in which order, and when.
#include <gtest/gtest.h>
#include <unistd.h>

#include <windows.h>

#include <csignal>
#include <string>
#include <vector>

#include "null_backend.h"
#include "win32_platform.h"
#include "win32_state.h"

namespace {

// The tests drive a window through Win32 calls and through the null desktop, then compare two
// records: what reached the window procedure, kept as these entries, and what drain() took from
// the queue. A message in the first record alone was sent straight to the procedure, while WM_QUIT
// can show only in the second because it belongs to no window. SetUp empties the first record, and
// a test empties it again after its preparations so that just the step under test is compared.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Received& r) {
    return out << "{0x" << std::hex << r.message << std::dec << ", " << r.wParam << ", 0x" << std::hex
               << r.lParam << std::dec << "}";
}

// At namespace scope because a window procedure is a plain function and gets no pointer to the
// fixture. The values outlive a test, so SetUp has to reset them.
std::vector<Received> received;
// Turned off by tests that destroy a window and then expect no WM_QUIT from drain().
bool quitOnDestroy = true;

LRESULT CALLBACK recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // For the two creation messages lParam is the address of a CREATESTRUCT, which no expected
    // value could name, so 0 is recorded in its place.
    received.push_back({message, wParam, message == WM_NCCREATE || message == WM_CREATE ? 0 : lParam});
    if (message == WM_DESTROY && quitOnDestroy) PostQuitMessage(0);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// WM_SIZE carries the width in the low 16 bits and the height in the high ones: 800 x 600 is
// 0x02580320. A width above 65535 would spill into the height.
LPARAM sizeParam(int width, int height) { return LPARAM(width | (height << 16)); }

class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        received.clear();
        quitOnDestroy = true;
        // The backend has to be in place before any window is created, since creation, showing and
        // messages are all checked through it.
        win32::installBackend(&desktop);
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = recordingProc;
        // A system colour stands for a brush as its index plus one, which keeps index 0 apart from
        // a null brush. FirstShowSendsShowWindowThenTheClientSize finds this colour in the
        // window's pixels.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_MENU + 1);
        wc.lpszClassName = L"Recording";
        RegisterClassExW(&wc);
    }
    void TearDown() override {
        // A test may have closed its window already or never made one. Destroying it here can post
        // a quit, so the loop below must come afterwards, or that quit would be left for the next
        // test.
        if (IsWindow(window)) DestroyWindow(window);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        // The backend is a member of the fixture, so the pointer to it is withdrawn before the
        // fixture goes.
        win32::installBackend(nullptr);
    }
    // Keeps the new handle, null on failure, in place of the old one without destroying the old
    // window. TearDown knows just the latest, so a test that calls this twice must have closed the
    // first.
    HWND create(int width = 800, int height = 600) {
        window = CreateWindowExW(0, L"Recording", L"Vorlan - \u010Cuvanje proporcija", WS_OVERLAPPEDWINDOW,
                                 100, 100, width, height, nullptr, nullptr, nullptr, nullptr);
        return window;
    }
    // Everything pending, as the program's loop takes it; the messages taken.
    std::vector<UINT> drain() {
        std::vector<UINT> taken;
        MSG msg;
        // PeekMessageW returns TRUE for WM_QUIT too, unlike GetMessageW, so the loop runs on past
        // a quit until nothing is left. Looking is also what delivers the desktop's waiting
        // changes, even when the returned list stays empty.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            taken.push_back(msg.message);
            // Dispatching a message without a window calls no procedure, so the exit code has to
            // be saved here.
            if (msg.message == WM_QUIT) lastQuit = msg;
            DispatchMessageW(&msg);
        }
        return taken;
    }

    win32::NullWindowBackend desktop;
    HWND window = nullptr;
    MSG lastQuit = {};
};

TEST_F(Messages, CreationSendsCreateMessagesAndNoSize) {
    ASSERT_NE(create(), nullptr);
    EXPECT_EQ(received, (std::vector<Received>{{WM_NCCREATE, 0, 0}, {WM_CREATE, 0, 0}}));
    const auto* shown = desktop.window(window);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->shown, win32::ShowState::Hidden);
    // The title's U+010C becomes the two bytes C4 8C.
    EXPECT_EQ(shown->title, "Vorlan - \xC4\x8C" "uvanje proporcija") << "UTF-8 for the desktop";
    EXPECT_EQ(shown->size, (win32::ClientSize{800, 600})) << "the frame is drawn outside the client area";
}

TEST_F(Messages, FirstShowSendsShowWindowThenTheClientSize) {
    create();
    received.clear();
    ShowWindow(window, SW_SHOWDEFAULT);
    EXPECT_EQ(received, (std::vector<Received>{{WM_SHOWWINDOW, TRUE, 0}, {WM_SIZE, SIZE_RESTORED, sizeParam(800, 600)}}));
    EXPECT_EQ(desktop.window(window)->shown, win32::ShowState::Normal);
    EXPECT_EQ(desktop.window(window)->pixels[0], 0xF0F0F0u) << "the menu colour until the first present";
    received.clear();
    ShowWindow(window, SW_SHOW);
    EXPECT_TRUE(received.empty()) << "nothing changed";
}

// The desktop's changes arrive with the next look at the queue, sent straight
// to the window procedure as Windows sends them, not queued.
// Shown maximised, the window is the work area's size at once, says so in
// its WM_SIZE, and IsZoomed tells it; restored, it is neither.
TEST_F(Messages, ShownMaximisedSendsTheMaximisedSize) {
    create();
    // Set before the show, because the maximised size is taken from it at that moment. Without it
    // the desktop's own 1920 x 1050 would apply, as in the test of size changes.
    desktop.placeMaximizedWindowsAt({1600, 500});
    received.clear();
    ShowWindow(window, SW_SHOWMAXIMIZED);
    EXPECT_EQ(received, (std::vector<Received>{{WM_SHOWWINDOW, TRUE, 0}, {WM_SIZE, SIZE_MAXIMIZED, sizeParam(1600, 500)}}));
    EXPECT_TRUE(IsZoomed(window));
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 1600);
    EXPECT_EQ(client.bottom, 500);
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_FALSE(IsZoomed(window)) << "minimised";
    ShowWindow(window, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(window));
    EXPECT_FALSE(IsZoomed(nullptr));
}

TEST_F(Messages, SizeChangesAreSentAtTheNextLook) {
    create();
    ShowWindow(window, SW_SHOWDEFAULT);
    // One window goes through all the rows in order, so each starts from the state the previous
    // one left. The restore after minimising, for instance, reports 1000 x 400 because "height
    // back" set it.
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<Received> expected;
    } steps[] = {
        {"resize", [&] { desktop.resize(window, {400, 600}); }, {{WM_SIZE, SIZE_RESTORED, sizeParam(400, 600)}}},
        {"the same size again", [&] { desktop.resize(window, {400, 600}); }, {}},
        {"no height", [&] { desktop.resize(window, {400, 0}); }, {{WM_SIZE, SIZE_RESTORED, sizeParam(400, 0)}}},
        {"height back", [&] { desktop.resize(window, {1000, 400}); },
         {{WM_SIZE, SIZE_RESTORED, sizeParam(1000, 400)}}},
        {"minimise", [&] { desktop.minimize(window); }, {{WM_SIZE, SIZE_MINIMIZED, 0}}},
        {"minimise again", [&] { desktop.minimize(window); }, {}},
        {"restore", [&] { desktop.restore(window); }, {{WM_SIZE, SIZE_RESTORED, sizeParam(1000, 400)}}},
        {"maximise", [&] { desktop.maximize(window); }, {{WM_SIZE, SIZE_MAXIMIZED, sizeParam(1920, 1050)}}},
        {"resized while maximised", [&] { desktop.resize(window, {1900, 1000}); },
         {{WM_SIZE, SIZE_MAXIMIZED, sizeParam(1900, 1000)}}},
        {"restored from maximised, its size left to a resize", [&] { desktop.restore(window); },
         {{WM_SIZE, SIZE_RESTORED, sizeParam(1900, 1000)}}},
        {"two resizes before a look", [&] {
             // The two are not merged: both sizes are reported, in order, though the window
             // already has the second when the program looks.
             desktop.resize(window, {640, 480});
             desktop.resize(window, {600, 600});
         },
         {{WM_SIZE, SIZE_RESTORED, sizeParam(640, 480)}, {WM_SIZE, SIZE_RESTORED, sizeParam(600, 600)}}},
    };
    for (const auto& step : steps) {
        received.clear();
        // This changes the desktop alone; the window procedure hears of it when drain() looks at
        // the queue.
        step.act();
        EXPECT_TRUE(received.empty()) << step.what << ": nothing before the program looks";
        EXPECT_TRUE(drain().empty()) << step.what << ": sent, not posted";
        EXPECT_EQ(received, step.expected) << step.what;
    }
}

TEST_F(Messages, CloseDestroysTheWindowAndQuitComesLast) {
    create();
    ShowWindow(window, SW_SHOWDEFAULT);
    received.clear();
    desktop.requestClose(window);
    // Only the close comes through the queue. DefWindowProcW answers it by destroying the window,
    // which sends WM_DESTROY and WM_NCDESTROY from inside that one dispatch, and recordingProc
    // posts the quit on the way.
    EXPECT_EQ(drain(), (std::vector<UINT>{WM_CLOSE, WM_QUIT}));
    EXPECT_EQ(received, (std::vector<Received>{{WM_CLOSE, 0, 0}, {WM_DESTROY, 0, 0}, {WM_NCDESTROY, 0, 0}}));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(desktop.window(window), nullptr);
    EXPECT_EQ(lastQuit.hwnd, nullptr);
    EXPECT_EQ(lastQuit.wParam, 0u);
    EXPECT_TRUE(drain().empty()) << "one quit per request";
}

TEST_F(Messages, QuitWaitsForTheQueueToEmptyAndCarriesItsCode) {
    create();
    // Posted ahead of WM_NULL on purpose: in a plain first-in, first-out queue the quit would come
    // out first.
    PostQuitMessage(3);
    PostMessageW(window, WM_NULL, 0, 0);
    EXPECT_EQ(drain(), (std::vector<UINT>{WM_NULL, WM_QUIT}));
    EXPECT_EQ(lastQuit.wParam, 3u);
}

TEST_F(Messages, TerminationSignalIsACloseRequest) {
    // Needed before the first raise, since by default either signal ends the process.
    win32::prepareProcess();  // as the program's start-up does
    create();
    ShowWindow(window, SW_SHOWDEFAULT);
    for (const int signal : {SIGTERM, SIGINT}) {
        ASSERT_EQ(std::raise(signal), 0);
        // A close signal also ends the process a second later, should it
        // not close by then: this process goes on with the tests after this.
        win32::takeBackCloseDeadline();
        // The close destroys the window, and a quit from that would join WM_CLOSE in the drained
        // list.
        quitOnDestroy = false;
        EXPECT_EQ(drain(), (std::vector<UINT>{WM_CLOSE})) << "signal " << signal;
        // The window of this round is gone, so the next signal needs another to close. The last
        // one made is left to TearDown.
        create();
    }
}

TEST_F(Messages, MessagesForADestroyedWindowAreDropped) {
    create();
    // Queued while the window still exists, so it is the destruction that must remove it.
    // Afterwards a post to the dead handle is refused outright.
    PostMessageW(window, WM_NULL, 0, 0);
    quitOnDestroy = false;
    DestroyWindow(window);
    EXPECT_TRUE(drain().empty());
    EXPECT_FALSE(PostMessageW(window, WM_NULL, 0, 0));
}

TEST_F(Messages, ClassesAndWindowsRefuseWhatTheyCannotDo) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = L"Recording";
    EXPECT_EQ(RegisterClassExW(&wc), 0) << "registered already";
    // A name not yet taken, so that the refusals below can come only from the record's size.
    wc.lpszClassName = L"Other";
    // None, the other word size's layout (80 bytes on 64 bits, 48 on 32), one byte too many.
    for (const UINT wrong : {0u, sizeof(wc) == 80 ? 48u : 80u, UINT(sizeof(wc) + 1)}) {
        wc.cbSize = wrong;
        EXPECT_EQ(RegisterClassExW(&wc), 0) << "a record of " << wrong << " bytes";
    }
    EXPECT_EQ(CreateWindowExW(0, L"Unknown", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    desktop.failNextCreate("no room on the desktop");
    EXPECT_EQ(create(), nullptr);
    ::testing::internal::CaptureStderr();
    MessageBoxW(nullptr, L"cannot create the window", L"", MB_OK | MB_ICONERROR);
    MessageBoxW(nullptr, L"and then", L"", MB_OK | MB_ICONERROR);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string(win32::programName()) + ": cannot create the window: no room on the desktop\n" +
                  win32::programName() + ": and then\n")
        << "the reason once, after the text of the box that follows the failure";
    // The record has been empty since SetUp, so this covers both the unknown class and the
    // desktop's refusal: neither got as far as WM_NCCREATE.
    EXPECT_TRUE(received.empty()) << "no message for a window that never was";
    EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), nullptr);
}

// A message box runs a modal loop, which a waiting quit ends as it opens: the
// box is never shown, and the quit is still there for the caller's loop.
TEST_F(Messages, WaitingQuitEndsAMessageBoxAndStaysForTheCaller) {
    // No window is made in this test; a quit belongs to the thread and needs none.
    PostQuitMessage(3);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(nullptr, L"cannot go on", L"Vorlan", MB_OK | MB_ICONERROR), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string(win32::programName()) + ": cannot go on\n")
        << "said on stderr all the same";
    EXPECT_TRUE(desktop.messageBoxes.empty());
    EXPECT_EQ(drain(), std::vector<UINT>{WM_QUIT});
    EXPECT_EQ(lastQuit.wParam, WPARAM(3));

    ::testing::internal::CaptureStderr();
    // drain() has taken the quit, so the same call now opens the box. The null desktop answers it
    // at once with IDOK, where the box ended by the quit returned 0.
    EXPECT_EQ(MessageBoxW(nullptr, L"cannot go on", L"Vorlan", MB_OK | MB_ICONERROR), IDOK);
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(desktop.messageBoxes.size(), 1u) << "with no quit waiting, the box is shown";
    EXPECT_EQ(desktop.messageBoxes[0].caption, "Vorlan");
}

}  // namespace
