// The scrolling background of the menus: square tiles in a checkerboard, the even tile where
// column + row is even, drawn opaque from an origin that the screen moves every frame.
#pragma once

namespace ui {

inline constexpr int kCheckerTile = 128;

void drawCheckerboard(int evenTile, int oddTile, int originX, int originY, int columns, int rows);
// The whole screen's board scrolled left by `scroll` (0..255), as the select and after-play screens draw it.
void drawScrolledCheckerboard(int evenTile, int oddTile, int scroll);

}  // namespace ui
