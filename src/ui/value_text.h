// Numbers as the screens write them: the play time, a right-aligned number, the COM level and
// the handicap.
#pragma once

#include "platform/kit.h"

namespace ui {

inline constexpr kit::Colour kHandicapColour = 0x7FFFFF;

// Frames as minutes, seconds and tenths ("03:07:4").
void drawPlayTime(int x, int y, int frames, kit::Colour colour, int font);
// A number drawn so that it ends at x = right.
void drawRightAligned(int right, int y, int value, kit::Colour colour, int font);
// Where a number of up to two digits after `label` (and a space) ends: one digit is drawn to end
// there as well, so that it stands in line with the second of two.
int twoDigitEnd(int x, const char* label, int font);
// `label`, then a number of up to two digits right-aligned at twoDigitEnd, shadowed.
void drawShadowedLabelledNumber(int x, int y, const char* label, int value, int font);
// "COM: 7" in orange, "COM: 12" in red, the one digit in line with the second of two.
void drawComLevel(int x, int y, int level, int font);
// "ﾊﾝﾃﾞ: +3", "ﾊﾝﾃﾞ:  0", "ﾊﾝﾃﾞ: -3" in cyan.
void drawHandicap(int x, int y, int handicap, int font);

}  // namespace ui
