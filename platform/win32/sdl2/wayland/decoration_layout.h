// Where the parts of a window's frame lie, where the program draws the frame
// itself: a title bar with its buttons above the client area, and a border
// to take hold of around it. In the window's logical pixels, from the client
// area's top left.
#pragma once

#include <cstdint>

namespace win32::wayland {

// In logical pixels.
constexpr int titleBarHeight = 24, borderWidth = 4, cornerReach = 16;

enum class DecorationPart { None, Title, Minimize, Maximize, Close,
                            Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight };

// The client area's size, and whether the window fills the screen's work
// area: a maximised window's bar lies over the top of its client area,
// since the compositor puts the client area where the screen's work area
// begins, and has no border.
struct DecorationShape {
    int width = 0, height = 0;
    bool maximized = false;
};

struct DecorationRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(double px, double py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// The four surfaces the frame is drawn in: the bar (with the border above
// it), and the borders left, right and below; all but the bar empty while
// maximised.
struct DecorationPieces {
    DecorationRect top, left, right, bottom;
};
DecorationPieces piecesAround(DecorationShape shape);

// The part of the frame at (x, y); None inside the client area or outside the frame.
DecorationPart partAt(DecorationShape shape, double x, double y);

// A button's square at the bar's right end; empty for parts that are not buttons.
DecorationRect buttonOf(DecorationShape shape, DecorationPart button);

// xdg_toplevel's edge to resize from at a part of the border; 0 (none) elsewhere.
std::uint32_t resizeEdgeOf(DecorationPart part);

// The pointer's look over a part, by its name in cursor themes.
const char* cursorNameOver(DecorationPart part);

}  // namespace win32::wayland
