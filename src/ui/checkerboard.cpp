/*
 * Draws a grid of tiles by the parity of column plus row, with the scrolled form as a fixed-size
 * case of the general one.
 */
#include "ui/checkerboard.h"

#include "platform/kit.h"

namespace ui {

void drawCheckerboard(int evenTile, int oddTile, int originX, int originY, int columns, int rows) {
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            kit::drawImage(originX + kCheckerTile * i, originY + kCheckerTile * j,
                           (i + j) % 2 ? oddTile : evenTile, 0);
}

void drawScrolledCheckerboard(int evenTile, int oddTile, int scroll) {
    // Seven columns span 896 pixels, so at scroll 255 the board still reaches x = 641.
    drawCheckerboard(evenTile, oddTile, -scroll, 0, 7, 5);
}

}  // namespace ui
