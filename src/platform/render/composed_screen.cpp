/*
 * Keeps one 640 x 480 pixel buffer that two drawers share: SDL's software renderer, through a
 * surface wrapped round it, and the direct blitter, which may hold a clear or the last frame back
 * as pending rows. Each hand-over therefore has an order: queued renderer commands are flushed
 * before the blitter draws, and pending rows are settled before a frame leaves.
 */
#include "platform/render/composed_screen.h"

namespace kit::detail {

bool ComposedScreen::openComposer() {
    back_.assign(std::size_t(kWidth) * kHeight, 0xFF000000u);
    surface_ = SDL_CreateRGBSurfaceWithFormatFrom(back_.data(), kWidth, kHeight, 32, kWidth * 4,
                                                  SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        // Also frees a surface whose renderer could not be made.
        closeComposer();
        return false;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    blitter_.setTarget(surface_);
    alphaDirty_ = false;
    return true;
}

void ComposedScreen::closeComposer() {
    // Drops the blitter's pointers to the surface and to any pending frame before the surface
    // goes.
    blitter_.setTarget(nullptr);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = nullptr;
}

// The back buffer made opaque as shown, with whatever is still pending written.
void ComposedScreen::settleBack() {
    // The renderer's texture copies may leave translucent alpha; nothing else does.
    if (blitter_.target()) blitter_.settle();
    if (alphaDirty_)
        for (std::uint32_t& p : back_) p |= 0xFF000000u;
    alphaDirty_ = false;
}

const std::uint32_t* ComposedScreen::finishFrameInPlace(bool& changed) {
    SDL_RenderFlush(renderer_);
    changed = drawn_;
    // It starts true, so the first finish reports a change.
    drawn_ = false;
    settleBack();
    return back_.data();
}

bool ComposedScreen::finishFrame(std::vector<std::uint32_t>& presented) {
    SDL_RenderFlush(renderer_);
    const bool direct = blitter_.target() != nullptr;
    if (direct && blitter_.showsFrameUntouched() && !alphaDirty_ && !presented.empty()) return false;
    settleBack();
    // Drawing goes on in the other buffer, which takes the frame's pixels row by row as it is
    // drawn into.
    presented.swap(back_);
    back_.resize(presented.size());
    // The swap exchanged the vectors' memory, so the surface must be pointed at the new buffer.
    surface_->pixels = back_.data();
    if (direct)
        blitter_.showLater(presented.data());
    else
        back_ = presented;
    return true;
}

std::unique_ptr<ScreenPicture> ComposedScreen::keepPicture(const DecodedImage& picture) {
    return blitter_.keep(picture);
}

bool ComposedScreen::drawPicture(const ScreenPicture& picture, const SDL_Rect& rect, int x, int y,
                                 bool transparent, std::uint32_t tint) {
    if (!blitter_.target() || !directDrawing()) return false;
    drawn_ = true;
    SDL_RenderFlush(renderer_);  // what was queued before lies underneath
    blitter_.draw(static_cast<const DirectBlitter::Picture&>(picture), rect, x, y, transparent, tint);
    return true;
}

bool ComposedScreen::clearDirect(const Rect* area) {
    if (!blitter_.target() || !directDrawing()) return false;
    drawn_ = true;
    SDL_RenderFlush(renderer_);
    blitter_.clear(area);
    return true;
}

void ComposedScreen::settleDirect(bool copy) {
    drawn_ = true;
    // SDL's renderer knows nothing of pending rows, which would later overwrite what it drew.
    if (blitter_.target()) blitter_.settle();
    // Stays set until settleBack has forced every alpha to 255.
    alphaDirty_ |= copy;
}

}  // namespace kit::detail
