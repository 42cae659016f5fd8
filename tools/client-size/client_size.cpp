// Prints the client area Windows gives an overlapped window of an outer
// size (800 x 600 unless told), asked as the program asks for its own: a
// window made, then GetClientRect. The frame differs from one Windows, and
// one Wine, to the next; the tests under Wine expect what this one says.
//   vorlan-client-size [WIDTH HEIGHT]   prints "WIDTH HEIGHT" of the client area
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int width = argc == 3 ? std::atoi(argv[1]) : 800;
    const int height = argc == 3 ? std::atoi(argv[2]) : 600;
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 100, 100, width, height, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        std::fprintf(stderr, "vorlan-client-size: no window (error %lu)\n", GetLastError());
        return 1;
    }
    RECT client = {};
    GetClientRect(window, &client);
    std::printf("%ld %ld\n", client.right - client.left, client.bottom - client.top);
    DestroyWindow(window);
    return 0;
}
