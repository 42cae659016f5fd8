// The frame's pixels, where the program draws the frame itself: the bar with
// its title and buttons, in the output's own pixels.
#pragma once

#include <cstdint>
#include <string_view>

#include "wayland/decoration_layout.h"

namespace win32::wayland {

struct TitleBarLook {
    DecorationShape shape;
    double scale = 1;  // the output's pixels to a logical one
    std::u32string_view title;  // the caller's, for as long as the look is painted
    bool active = true;  // the window has the keyboard
    DecorationPart pointedAt = DecorationPart::None;
};

// Colours as 0x00RRGGBB.
constexpr std::uint32_t activeBarColor = 0x2B2B2B, inactiveBarColor = 0x444444, activeTextColor = 0xFFFFFF,
                        inactiveTextColor = 0xA8A8A8, pointedButtonColor = 0x5A5A5A, pointedCloseColor = 0xC42B1C;

// The bar's piece (piecesAround(look.shape).top), `width` x `height` of the
// output's pixels, `pitch` words a row.
void paintTitleBar(std::uint32_t* pixels, int width, int height, int pitch, const TitleBarLook& look);

}  // namespace win32::wayland
