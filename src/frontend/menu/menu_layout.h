// Where the menu's pages draw: the item column, the description box and the colours of a chosen
// value.
#pragma once

#include "field/field_rules.h"
#include "platform/kit.h"

namespace menu {

inline constexpr int kScrollPeriod = 128;
inline constexpr int kBoardColumns = 6, kBoardRows = 6;
inline constexpr int kItemX = 10, kSelectedItemX = 30, kItemY = 12, kItemPitch = 58;
inline constexpr int kBesideColumnX = 320;  // an item beside another: 330, or 350 when selected
inline constexpr int kTextBoardY = 360;
inline constexpr int kDescriptionX = 20, kDescriptionY = 380, kDescriptionPitch = 20;
// Inside the text board's frame, in the board's own deep blue: what a notice is drawn on.
inline constexpr int kNoticeBoxX1 = 12, kNoticeBoxY1 = 372, kNoticeBoxX2 = 628, kNoticeBoxY2 = 468;
inline constexpr kit::Colour kNoticeBoxColour = 0x141B3D;
inline constexpr kit::Colour kChosenColour = 0xFFFF00, kChosenShadow = 0x7F7F00;
inline constexpr kit::Colour kPink = 0xFFBFBF, kPinkShadow = 0x7F5F5F;

constexpr bool versusMode(int mode) { return mode == MODE_VERSUS || mode == MODE_FREE_COM; }

}  // namespace menu
