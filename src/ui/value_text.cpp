/*
 * Draws numbers in fixed formats, measuring text in the given font to line up their right edges.
 * The labelled number and the COM level both take their right edge from twoDigitEnd, so one and
 * two digits end at the same x.
 */
#include "ui/value_text.h"

#include "data/language.h"
#include "ui/shadowed_text.h"

namespace ui {

namespace {
constexpr kit::Colour kLowLevelColour = 0xFFBF7F, kHighLevelColour = 0xFF7F7F;
}  // namespace

// Counts 60 frames to a second: 11244 frames give 3 minutes, 7 seconds and 4 tenths, drawn as
// "03:07:4". Minutes do not wrap at 60.
void drawPlayTime(int x, int y, int frames, kit::Colour colour, int font) {
    // Minutes and seconds below 10 take a leading 0 ("0%d:"); one string draws as the pieces would.
    kit::drawTextFormattedWithFont(x, y, colour, font, "%02d:%02d:%d", frames / 3600, (frames / 60) % 60,
                                   (frames / 6) % 10);
}

void drawRightAligned(int right, int y, int value, kit::Colour colour, int font) {
    kit::drawTextFormattedWithFont(right - kit::textWidthFormattedWithFont(font, "%d", value), y, colour,
                                   font, "%d", value);
}

int twoDigitEnd(int x, const char* label, int font) {
    // Measures the label, a space and two zeros as one string; the zeros stand for any two digits.
    return x + kit::textWidthFormattedWithFont(font, "%s 00", label);
}

void drawShadowedLabelledNumber(int x, int y, const char* label, int value, int font) {
    drawShadowedText(x, y, label, font);
    const int right = twoDigitEnd(x, label, font);
    drawShadowedFormat(right - kit::textWidthFormattedWithFont(font, "%d", value), y, font, kWhite, "%d",
                       value);
}

void drawComLevel(int x, int y, int level, int font) {
    // Levels up to 9 take the low colour, 10 and above the high one.
    const kit::Colour colour = level < 10 ? kLowLevelColour : kHighLevelColour;
    const char* label = tr("COM:");
    kit::drawTextWithFont(x, y, label, colour, font);
    drawRightAligned(twoDigitEnd(x, label, font), y, level, colour, font);
}

void drawHandicap(int x, int y, int handicap, int font) {
    // A positive value needs its plus sign written out, while a negative one brings its own minus.
    // The format for 0 has no placeholder, so the argument is ignored there.
    const char* format = tr(handicap > 0 ? "ﾊﾝﾃﾞ: +%d" : handicap == 0 ? "ﾊﾝﾃﾞ:  0" : "ﾊﾝﾃﾞ: %d");
    kit::drawTextFormattedWithFont(x, y, kHandicapColour, font, format, handicap);
}

}  // namespace ui
