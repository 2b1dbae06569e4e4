/*
 * Draws one line of text on a translucent, outlined box sized from the measured text and pushed
 * sideways to stay on the screen.
 */
#include "ui/notice_box.h"

#include <algorithm>

namespace ui {

namespace {
constexpr int kPadX = 12, kPadY = 6, kMargin = 4, kScreenWidth = 640;
constexpr int kBoxOpacity = 208;
constexpr kit::Colour kBoxColour = 0x101828, kEdgeColour = 0x8FA7CF;
}  // namespace

void drawNoticeBox(int centreX, int y, const char* text, int font, kit::Colour colour) {
    const int width = kit::textWidthFormattedWithFont(font, "%s", text);
    const int height = std::max(0, kit::textLineHeight(font));
    const int boxWidth = std::min(width + 2 * kPadX, kScreenWidth - 2 * kMargin);
    // A 200-pixel text centred at 600 gives a box 224 wide; 488 is clamped to 412, so it ends at
    // 636. The width cap above keeps the upper limit from falling below kMargin.
    const int x1 = std::clamp(centreX - boxWidth / 2, kMargin, kScreenWidth - kMargin - boxWidth);
    const int x2 = x1 + boxWidth;
    kit::setBlendMode(1, kBoxOpacity);
    kit::drawBox(x1, y - kPadY, x2, y + height + kPadY, kBoxColour, 1);
    // Ends the blending before the outline and text, which would otherwise be drawn at the box's
    // opacity.
    kit::setBlendMode(0, 0);
    kit::drawBox(x1, y - kPadY, x2, y + height + kPadY, kEdgeColour, 0);
    drawShadowedText(x1 + kPadX, y, text, font, colour);
}

}  // namespace ui
