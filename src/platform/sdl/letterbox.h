// Placement of the 640 x 480 back buffer in a window of any size.
#pragma once

#include <SDL.h>

namespace kit::detail {

// Where the back buffer goes in an output of the given size: the largest whole multiple that
// fits, or a fractional fit when even 1x does not; centred, the rest stays black.
// `wholeMultiple` tells whether the scale is a whole number (drawn with nearest-pixel scaling).
SDL_Rect letterbox(int outputW, int outputH, bool* wholeMultiple);

}  // namespace kit::detail
