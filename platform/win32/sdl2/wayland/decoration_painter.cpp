/*
 * Paints the bar's piece into pixels the caller owns: the background over the whole buffer, the
 * title on it, then the buttons, so that what comes later covers what came before. Positions come
 * from the layout in logical pixels and pass through Canvas, which counts them from the piece's
 * corner and scales them to the output's pixels. The title's font is picked for the scale at each
 * painting, and nothing is kept between two calls.
 */
#include "wayland/decoration_painter.h"

#include <algorithm>
#include <cmath>

#include "wayland/bitmap_font.h"

namespace win32::wayland {

namespace {

// Logical pixels.
constexpr int textHeight = 16, titlePadding = 8, symbolSize = 10;

// Draws into pixels it does not own, which must outlive it. The pitch counts 32-bit words, not
// bytes, and the piece's top left corner lands on pixel (0, 0).
class Canvas {
public:
    Canvas(std::uint32_t* pixels, int width, int height, int pitch, double scale, DecorationRect piece)
        : m_pixels(pixels), m_width(width), m_height(height), m_pitch(pitch), m_scale(scale), m_piece(piece) {}

    // The output's pixel at a logical coordinate of the frame.
    int column(double x) const { return int(std::lround((x - m_piece.x) * m_scale)); }
    int row(double y) const { return int(std::lround((y - m_piece.y) * m_scale)); }
    // At least 1, so that a stroke does not vanish at a small scale.
    int pixels(double logical) const { return std::max(1, int(std::lround(logical * m_scale))); }
    double scale() const { return m_scale; }

    // Right and bottom are the first column and row left unpainted.
    void fill(int left, int top, int right, int bottom, std::uint32_t color) {
        left = std::max(left, 0), top = std::max(top, 0);
        right = std::min(right, m_width), bottom = std::min(bottom, m_height);
        for (int y = top; y < bottom; ++y) std::fill(m_pixels + y * m_pitch + left, m_pixels + y * m_pitch + right, color);
    }
    void fill(DecorationRect logical, std::uint32_t color) {
        // Both edges are rounded, not the width, so that neighbours meet without a gap: at scale
        // 1.1 in a width of 800 the minimise button runs from column 805 to 832 and maximise from
        // 832 to 858, though each is 26.4 wide.
        fill(column(logical.x), row(logical.y), column(logical.x + logical.width), row(logical.y + logical.height),
             color);
    }
    void dot(int x, int y, std::uint32_t color, int clipRight) {
        if (x >= 0 && y >= 0 && x < std::min(m_width, clipRight) && y < m_height) m_pixels[y * m_pitch + x] = color;
    }

private:
    std::uint32_t* m_pixels;
    int m_width, m_height, m_pitch;
    double m_scale;
    DecorationRect m_piece;
};

// A button's symbol, drawn in strokes of the scale's width about its centre.
void drawSymbol(Canvas& canvas, DecorationRect button, DecorationPart part, bool maximized, std::uint32_t color) {
    const int centerX = canvas.column(button.x + button.width / 2.0), centerY = canvas.row(button.y + button.height / 2.0);
    const int half = canvas.pixels(symbolSize / 2.0), stroke = canvas.pixels(1);
    // Right and bottom are the last pixels covered, hence the + 1 in the fills below: at scale 1
    // the symbol is 11 pixels wide, five to each side of its centre.
    const int left = centerX - half, top = centerY - half, right = centerX + half, bottom = centerY + half;
    switch (part) {
        case DecorationPart::Close:
            for (int i = 0; i <= 2 * half; ++i)
                for (int t = 0; t < stroke; ++t) {
                    // One diagonal thickens to the right and the other to the left, so the cross
                    // stays symmetrical.
                    canvas.dot(left + i + t, top + i, color, right + stroke);
                    canvas.dot(right - i - t, top + i, color, right + stroke);
                }
            break;
        case DecorationPart::Maximize: {
            // Restoring is a smaller square: the window goes back to a smaller size.
            const int inset = maximized ? half / 3 : 0;
            const int l = left + inset, t = top + inset, r = right - inset, b = bottom - inset;
            canvas.fill(l, t, r + 1, t + stroke, color);
            canvas.fill(l, b + 1 - stroke, r + 1, b + 1, color);
            canvas.fill(l, t, l + stroke, b + 1, color);
            canvas.fill(r + 1 - stroke, t, r + 1, b + 1, color);
            break;
        }
        case DecorationPart::Minimize: canvas.fill(left, bottom + 1 - stroke, right + 1, bottom + 1, color); break;
        default: break;
    }
}

// The title in the bar's room left of its buttons: centred where it fits,
// from the left and cut off at the buttons where it does not.
void drawTitle(Canvas& canvas, const TitleBarLook& look, std::uint32_t color) {
    // The tallest a font's glyphs come to, their pixels grown a whole number
    // of times where the scale is past the font's (a glyph of 24 twice at 3).
    const int wanted = canvas.pixels(textHeight);
    const BitmapFont* font = nullptr;
    int magnified = 1;
    for (int times = 1; times <= 8; ++times) {
        const BitmapFont* candidate = titleFontFor(wanted / times);
        // Only a taller result replaces the one found, so at equal height the finer font stays:
        // one of 32 drawn once over one of 16 drawn twice.
        if (candidate && candidate->height() * times <= wanted &&
            (!font || candidate->height() * times > font->height() * magnified))
            font = candidate, magnified = times;
    }
    if (!font || look.title.empty()) return;
    const int glyphWidth = font->width() * magnified, glyphHeight = font->height() * magnified;
    const DecorationRect firstButton = buttonOf(look.shape, DecorationPart::Minimize);
    const int roomLeft = canvas.column(titlePadding), roomRight = canvas.column(firstButton.x - titlePadding);
    const int textWidth = glyphWidth * int(look.title.size());
    const int barTop = canvas.row(look.shape.maximized ? 0 : -titleBarHeight);
    const int top = barTop + (canvas.pixels(titleBarHeight) - glyphHeight) / 2;
    // Centred on the whole bar, not on the room left of the buttons, so fitting the room is not
    // enough: at scale 1 in a width of 800, a text of 704 fits the room from 8 to 720, but centred
    // it would end at 752, and so it starts at 8.
    const int centred = canvas.column(look.shape.width / 2.0) - textWidth / 2;
    int x = textWidth <= roomRight - roomLeft && centred >= roomLeft && centred + textWidth <= roomRight ? centred
                                                                                                         : roomLeft;
    for (const char32_t character : look.title) {
        if (x >= roomRight) break;
        // Dividing leads back to the font's own pixel: magnified twice, gx 0 and 1 both read
        // column 0. The glyph that crosses the room's end is cut there by dot.
        for (int gy = 0; gy < glyphHeight; ++gy)
            for (int gx = 0; gx < glyphWidth; ++gx)
                if (font->covers(character, gx / magnified, gy / magnified))
                    canvas.dot(x + gx, top + gy, color, roomRight);
        x += glyphWidth;
    }
}

}  // namespace

void paintTitleBar(std::uint32_t* pixels, int width, int height, int pitch, const TitleBarLook& look) {
    Canvas canvas(pixels, width, height, pitch, look.scale, piecesAround(look.shape).top);
    const std::uint32_t bar = look.active ? activeBarColor : inactiveBarColor;
    const std::uint32_t text = look.active ? activeTextColor : inactiveTextColor;
    canvas.fill(0, 0, width, height, bar);
    drawTitle(canvas, look, text);
    for (const DecorationPart part : {DecorationPart::Minimize, DecorationPart::Maximize, DecorationPart::Close}) {
        const DecorationRect button = buttonOf(look.shape, part);
        const bool pointed = look.pointedAt == part;
        if (pointed) canvas.fill(button, part == DecorationPart::Close ? pointedCloseColor : pointedButtonColor);
        // A pointed button's symbol takes the active colour even where the window has no keyboard.
        drawSymbol(canvas, button, part, look.shape.maximized, pointed ? activeTextColor : text);
    }
}

}  // namespace win32::wayland
