// The program as WinMain sets it up (class, window, first show, device, the
// first projection) with its own window procedure, on the null window backend:
// what it presents lands in memory instead of on a desktop.
#pragma once

#include <windows.h>

#include "image.h"
#include "null_backend.h"

class OffscreenScene {
public:
    // The window starts with an 800 x 600 client area, as the program's does,
    // so the back buffer is 800 x 600; another first size gives another back buffer.
    explicit OffscreenScene(int width = 800, int height = 600);
    ~OffscreenScene();
    OffscreenScene(const OffscreenScene&) = delete;
    OffscreenScene& operator=(const OffscreenScene&) = delete;

    // Drags the client area to a new size and lets the program hear of it.
    void resizeClient(int width, int height);
    // Takes every pending message, as the program's loop does before a frame.
    void drainMessages();
    // One frame, presented onto the client area.
    void drawFrame();
    Image presented() const;

    HWND window() const { return m_window; }
    win32::NullWindowBackend& desktop() { return m_desktop; }

private:
    win32::NullWindowBackend m_desktop;
    HWND m_window = nullptr;
};
