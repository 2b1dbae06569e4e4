/*
 * Fits the 4:3 picture by integer arithmetic, so its rectangle lies on whole pixels.
 */
#include "platform/sdl/letterbox.h"

#include <algorithm>

namespace kit::detail {

SDL_Rect letterbox(int outputW, int outputH, bool* wholeMultiple) {
    constexpr int kWidth = 640, kHeight = 480;
    outputW = std::max(outputW, 1);
    outputH = std::max(outputH, 1);
    // The tighter axis decides: 1920 x 1080 gives min(3, 2) = 2, hence 1280 x 960 at (320, 60).
    const int whole = std::min(outputW / kWidth, outputH / kHeight);
    int w, h;
    if (whole >= 1) {
        w = kWidth * whole;
        h = kHeight * whole;
    } else if (outputW * kHeight <= outputH * kWidth) {
        w = outputW;
        // An output one pixel wide would otherwise round to zero height.
        h = std::max(outputW * kHeight / kWidth, 1);
    } else {
        h = outputH;
        w = std::max(outputH * kWidth / kHeight, 1);
    }
    if (wholeMultiple) *wholeMultiple = whole >= 1;
    return SDL_Rect{(outputW - w) / 2, (outputH - h) / 2, w, h};
}

}  // namespace kit::detail
