#include "ui/value_text.h"

namespace ui {

namespace {
constexpr kit::Colour kLowLevelColour = 0xFFBF7F, kHighLevelColour = 0xFF7F7F;
}  // namespace

void drawPlayTime(int x, int y, int frames, kit::Colour colour, int font) {
    // Minutes and seconds below 10 take a leading 0 ("0%d:"); one string draws as the pieces would.
    kit::drawTextFormattedWithFont(x, y, colour, font, "%02d:%02d:%d", frames / 3600, (frames / 60) % 60,
                                   (frames / 6) % 10);
}

void drawRightAligned(int right, int y, int value, kit::Colour colour, int font) {
    kit::drawTextFormattedWithFont(right - kit::textWidthFormattedWithFont(font, "%d", value), y, colour,
                                   font, "%d", value);
}

void drawComLevel(int x, int y, int level, int font) {
    if (level < 10)
        kit::drawTextFormattedWithFont(x, y, kLowLevelColour, font, "COM:　%d", level);
    else
        kit::drawTextFormattedWithFont(x, y, kHighLevelColour, font, "COM: %d", level);
}

void drawHandicap(int x, int y, int handicap, int font) {
    const char* format = handicap > 0 ? "ﾊﾝﾃﾞ: +%d" : handicap == 0 ? "ﾊﾝﾃﾞ:  0" : "ﾊﾝﾃﾞ: %d";
    kit::drawTextFormattedWithFont(x, y, kHandicapColour, font, format, handicap);
}

}  // namespace ui
