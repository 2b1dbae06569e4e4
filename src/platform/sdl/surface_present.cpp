#include "platform/sdl/surface_present.h"

#include <cstring>

namespace kit::detail {
namespace {

constexpr int kWidth = 640, kHeight = 480;

// 32-bit pixels with red, green and blue where the frame's ARGB has them, as X11's alpha-less
// format does: the frame's bytes can be written as they are (the alpha byte is ignored there).
bool holdsFrameBytes(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u &&
           f->Bmask == 0x000000FFu;
}

// Each frame pixel becomes an n x n block: one widened row, then copies of it.
void writeWholeMultiple(const std::uint32_t* frame, SDL_Surface* out, const SDL_Rect& dst) {
    const int n = dst.w / kWidth;
    auto* const base = static_cast<std::uint8_t*>(out->pixels) + std::ptrdiff_t(dst.y) * out->pitch +
                       dst.x * 4;
    const std::size_t rowBytes = std::size_t(dst.w) * 4;
    for (int y = 0; y < kHeight; ++y) {
        const std::uint32_t* src = frame + std::ptrdiff_t(y) * kWidth;
        std::uint8_t* first = base + std::ptrdiff_t(y) * n * out->pitch;
        if (n == 1) {
            std::memcpy(first, src, rowBytes);
            continue;
        }
        auto* row = reinterpret_cast<std::uint32_t*>(first);
        for (int x = 0; x < kWidth; ++x)
            for (int k = 0; k < n; ++k) *row++ = src[x];
        for (int k = 1; k < n; ++k) std::memcpy(first + std::ptrdiff_t(k) * out->pitch, first, rowBytes);
    }
}

}  // namespace

SurfacePresenter::~SurfacePresenter() { reset(); }

void SurfacePresenter::reset() {
    if (frameSurface_) SDL_FreeSurface(frameSurface_);
    frameSurface_ = nullptr;
}

SDL_Surface* SurfacePresenter::wrap(const std::uint32_t* frame, const SDL_PixelFormat* format) {
    const Uint32 wanted = holdsFrameBytes(format) ? format->format : Uint32(SDL_PIXELFORMAT_ARGB8888);
    if (!frameSurface_ || frameSurface_->format->format != wanted) {
        if (frameSurface_) SDL_FreeSurface(frameSurface_);
        frameSurface_ = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(frame), kWidth, kHeight,
                                                           32, kWidth * 4, wanted);
        if (!frameSurface_) return nullptr;
        SDL_SetSurfaceBlendMode(frameSurface_, SDL_BLENDMODE_NONE);
    }
    // The composer hands over one of its two buffers each frame.
    frameSurface_->pixels = const_cast<std::uint32_t*>(frame);
    return frameSurface_;
}

bool SurfacePresenter::present(const std::uint32_t* frame, SDL_Surface* out, const SDL_Rect& dst,
                               bool whole) {
    if (!frame || !out || dst.w <= 0 || dst.h <= 0) return false;
    const bool exact = holdsFrameBytes(out->format) && whole && dst.w % kWidth == 0 &&
                       dst.h == dst.w / kWidth * kHeight && dst.x >= 0 && dst.y >= 0 &&
                       dst.x + dst.w <= out->w && dst.y + dst.h <= out->h;
    if (exact) {
        if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return false;
        writeWholeMultiple(frame, out, dst);
        if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
        return true;
    }
    SDL_Surface* src = wrap(frame, out->format);
    if (!src) return false;
    SDL_Rect to = dst;
    // Smoothing needs the same format on both sides; anything else is converted pixel by pixel.
    if (!whole && src->format->format == out->format->format)
        return SDL_SoftStretchLinear(src, nullptr, out, &to) == 0;
    return SDL_BlitScaled(src, nullptr, out, &to) == 0;
}

}  // namespace kit::detail
