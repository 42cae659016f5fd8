// The kernel32 calls the program makes beside the windowing ones.
#include <windows.h>

#include <chrono>
#include <thread>

void WINAPI Sleep(DWORD dwMilliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds)); }
