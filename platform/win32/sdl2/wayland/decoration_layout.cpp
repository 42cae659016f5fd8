/*
 * Works out where each part of the frame lies, and which part a point falls on, from nothing but
 * the client area's size and whether it is maximised. Painting and hit testing both take the
 * buttons from buttonOf, so a button is hit just where it is drawn. The part that partAt finds can
 * then be given to resizeEdgeOf and cursorNameOver for the shell's edge and a cursor's name;
 * nothing is stored between calls.
 */
#include "wayland/decoration_layout.h"

#include <initializer_list>

#include "xdg-shell-client-protocol.h"

namespace win32::wayland {

namespace {

// The bar's own rectangle, without the border above it.
DecorationRect barOf(DecorationShape shape) {
    return {0, shape.maximized ? 0 : -titleBarHeight, shape.width, titleBarHeight};
}

}  // namespace

DecorationPieces piecesAround(DecorationShape shape) {
    if (shape.maximized) {
        DecorationPieces barAlone;
        barAlone.top = barOf(shape);
        return barAlone;
    }
    const int b = borderWidth, w = shape.width, h = shape.height;
    // Left and right run beside the client area alone; top and bottom are wider by both borders
    // and so hold the corners. Around 800 x 600 the top is {-4, -28, 808, 28} and the bottom {-4,
    // 600, 808, 4}.
    return {.top = {-b, -titleBarHeight - b, w + 2 * b, titleBarHeight + b},
            .left = {-b, 0, b, h},
            .right = {w, 0, b, h},
            .bottom = {-b, h, w + 2 * b, b}};
}

DecorationRect buttonOf(DecorationShape shape, DecorationPart button) {
    int fromTheRight = 0;
    switch (button) {
        case DecorationPart::Close: fromTheRight = 1; break;
        case DecorationPart::Maximize: fromTheRight = 2; break;
        case DecorationPart::Minimize: fromTheRight = 3; break;
        default: return {};
    }
    const DecorationRect bar = barOf(shape);
    // Squares as wide as the bar is high, counted from the right: in a width of 800 close begins
    // at 776, maximise at 752 and minimise at 728.
    return {bar.x + bar.width - fromTheRight * titleBarHeight, bar.y, titleBarHeight, titleBarHeight};
}

DecorationPart partAt(DecorationShape shape, double x, double y) {
    const DecorationRect bar = barOf(shape);
    if (bar.contains(x, y)) {
        for (const DecorationPart button : {DecorationPart::Close, DecorationPart::Maximize, DecorationPart::Minimize})
            if (buttonOf(shape, button).contains(x, y)) return button;
        return DecorationPart::Title;
    }
    if (shape.maximized) return DecorationPart::None;
    const int b = borderWidth, w = shape.width, h = shape.height, top = -titleBarHeight;
    if (x < -b || y < top - b || x >= w + b || y >= h + b) return DecorationPart::None;
    bool left = x < 0, right = x >= w, above = y < top, below = y >= h;
    if (!left && !right && !above && !below) return DecorationPart::None;  // the client area's own
    // A corner reaches along both of its edges, as a small target would be hard to hit.
    if (above || below) {
        // With a reach of 16 and a border of 4, the top and bottom edges count as corners for x
        // below 12 and from w - 12 on.
        left = left || x < cornerReach - b;
        right = right || x >= w + b - cornerReach;
    }
    if (left || right) {
        // The same along the sides: at x = -2, y = -20 is the top left corner (above -12) and y =
        // -5 the left border.
        above = above || y < top - b + cornerReach;
        below = below || y >= h + b - cornerReach;
    }
    // In a window so small that both ends match, top wins over bottom and left over right.
    if (above) return left ? DecorationPart::TopLeft : right ? DecorationPart::TopRight : DecorationPart::Top;
    if (below) return left ? DecorationPart::BottomLeft : right ? DecorationPart::BottomRight : DecorationPart::Bottom;
    return left ? DecorationPart::Left : DecorationPart::Right;
}

std::uint32_t resizeEdgeOf(DecorationPart part) {
    switch (part) {
        case DecorationPart::Top: return XDG_TOPLEVEL_RESIZE_EDGE_TOP;
        case DecorationPart::Bottom: return XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM;
        case DecorationPart::Left: return XDG_TOPLEVEL_RESIZE_EDGE_LEFT;
        case DecorationPart::Right: return XDG_TOPLEVEL_RESIZE_EDGE_RIGHT;
        case DecorationPart::TopLeft: return XDG_TOPLEVEL_RESIZE_EDGE_TOP_LEFT;
        case DecorationPart::TopRight: return XDG_TOPLEVEL_RESIZE_EDGE_TOP_RIGHT;
        case DecorationPart::BottomLeft: return XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_LEFT;
        case DecorationPart::BottomRight: return XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_RIGHT;
        default: return XDG_TOPLEVEL_RESIZE_EDGE_NONE;
    }
}

const char* cursorNameOver(DecorationPart part) {
    switch (part) {
        case DecorationPart::Top: return "top_side";
        case DecorationPart::Bottom: return "bottom_side";
        case DecorationPart::Left: return "left_side";
        case DecorationPart::Right: return "right_side";
        case DecorationPart::TopLeft: return "top_left_corner";
        case DecorationPart::TopRight: return "top_right_corner";
        case DecorationPart::BottomLeft: return "bottom_left_corner";
        case DecorationPart::BottomRight: return "bottom_right_corner";
        default: return "left_ptr";
    }
}

}  // namespace win32::wayland
