// The part both screens share: every frame is composed in memory, the same way for the window and
// the headless backend, so a frame is the same bytes wherever it is shown.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/direct_blitter.h"
#include "platform/render/screen.h"

namespace kit::detail {

// A screen whose back buffer is a 640 x 480 ARGB buffer in memory: pictures and text are drawn
// into it by the direct blitter, boxes by SDL's software renderer. A backend only decides how a
// finished frame leaves: either handed over as a presented frame of its own while drawing goes
// on in a second buffer (headless, whose shots read it), or shown from the back buffer itself
// (the window).
class ComposedScreen : public Screen {
public:
    static constexpr int kWidth = 640, kHeight = 480;

    SDL_Renderer* renderer() override { return renderer_; }
    std::unique_ptr<ScreenPicture> keepPicture(const DecodedImage& picture) override;
    bool drawPicture(const ScreenPicture& picture, const SDL_Rect& rect, int x, int y, bool transparent,
                     std::uint32_t tint) override;
    bool clearDirect(const Rect* area) override;
    void settleDirect(bool copy) override;

protected:
    // Creates the back buffer and its renderer (SDL is started); false when that is impossible.
    bool openComposer();
    void closeComposer();
    // Makes `presented` the finished frame, opaque as shown; false when nothing was drawn since the
    // frame `presented` already holds, which then stays as it is.
    bool finishFrame(std::vector<std::uint32_t>& presented);
    // For a backend that shows the back buffer itself once a frame is finished (the window): the
    // frame is finished where it was drawn, and the next is drawn over it as it looks. Returns its
    // pixels (rows of kWidth, opaque); `changed` is false when nothing was drawn or cleared since
    // the last finish.
    const std::uint32_t* finishFrameInPlace(bool& changed);
    // Pictures and clears go straight into the buffer unless this says no (tests compare the two).
    virtual bool directDrawing() const { return true; }

private:
    void settleBack();

    DirectBlitter blitter_;
    std::vector<std::uint32_t> back_;  // the back buffer's pixels (the surface's, not SDL's own)
    bool alphaDirty_ = false;          // some back buffer alpha may not be 255
    bool drawn_ = true;                // drawn or cleared since the last in-place finish
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace kit::detail
