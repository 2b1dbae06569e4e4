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
// "COM:　7" in orange, "COM: 12" in red: a full-width space keeps one digit in line with two.
void drawComLevel(int x, int y, int level, int font);
// "ﾊﾝﾃﾞ: +3", "ﾊﾝﾃﾞ:  0", "ﾊﾝﾃﾞ: -3" in cyan.
void drawHandicap(int x, int y, int handicap, int font);

}  // namespace ui
