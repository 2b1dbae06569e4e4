// How wide a player's name may be drawn in each place that shows one, in pixels of its face: a
// longer name is cut to fit (see fitted_text.h), never drawn over its neighbours.
#pragma once

namespace ui::name_boxes {

inline constexpr int kPlayColumn = 100;      // under each portrait in online play (16-pixel face)
inline constexpr int kPauseLine = 120;       // in "NAME is paused" over the field (20-pixel face)
inline constexpr int kSelectPanel = 290;     // over each chosen side of the character select (16)
inline constexpr int kResultPanel = 230;     // beside 1P or 2P on the result's panels (16)
inline constexpr int kConnectingLine = 420;  // the address being joined on the online page (20)

}  // namespace ui::name_boxes
