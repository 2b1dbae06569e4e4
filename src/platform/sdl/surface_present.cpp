#include "platform/sdl/surface_present.h"

#include <cstring>

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit::detail {
namespace {

constexpr int kWidth = 640, kHeight = 480;

// 32-bit pixels with red, green and blue where the frame's ARGB has them, as X11's alpha-less
// format does: the frame's bytes can be written as they are (the alpha byte is ignored there).
bool holdsFrameBytes(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u &&
           f->Bmask == 0x000000FFu;
}

// One row of the frame, each pixel n times, into the window's pixels. Those are read by the display
// server next, not by the game, so where the row is aligned for it the stores go around the cache:
// no line of the window's pixels is read in only to be overwritten.
void widenRow(const std::uint32_t* src, std::uint32_t* dst, int n) {
#if defined(__SSE2__)
    if ((reinterpret_cast<std::uintptr_t>(dst) & 15) == 0 && n <= 3) {
        auto* out = reinterpret_cast<__m128i*>(dst);
        for (int x = 0; x < kWidth; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            if (n == 1) {
                _mm_stream_si128(out++, v);
            } else if (n == 2) {
                _mm_stream_si128(out++, _mm_unpacklo_epi32(v, v));
                _mm_stream_si128(out++, _mm_unpackhi_epi32(v, v));
            } else {
                _mm_stream_si128(out++, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));
                _mm_stream_si128(out++, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));
                _mm_stream_si128(out++, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));
            }
        }
        return;
    }
#endif
    if (n == 1) {
        std::memcpy(dst, src, std::size_t(kWidth) * 4);
        return;
    }
    for (int x = 0; x < kWidth; ++x)
        for (int k = 0; k < n; ++k) *dst++ = src[x];
}

// Each frame pixel becomes an n x n block.
void writeWholeMultiple(const std::uint32_t* frame, SDL_Surface* out, const SDL_Rect& dst) {
    const int n = dst.w / kWidth;
    auto* const base = static_cast<std::uint8_t*>(out->pixels) + std::ptrdiff_t(dst.y) * out->pitch +
                       dst.x * 4;
    for (int y = 0; y < kHeight * n; ++y)
        widenRow(frame + std::ptrdiff_t(y / n) * kWidth,
                 reinterpret_cast<std::uint32_t*>(base + std::ptrdiff_t(y) * out->pitch), n);
#if defined(__SSE2__)
    _mm_sfence();  // the streamed stores are complete before the display server is told
#endif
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
    // Only the pixels move: the frame is wherever the composer finished it.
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

void PageWarmer::warm(void* pixels, std::size_t bytes) {
    if (!pixels || bytes == 0) return;
    constexpr std::uintptr_t kPage = 4096;
    const auto first = reinterpret_cast<std::uintptr_t>(pixels);
    const std::uintptr_t begin = first & ~(kPage - 1);
#if defined(MADV_POPULATE_WRITE)
    // One call instead of a fault per page; older kernels refuse it and the touches below do it.
    madvise(reinterpret_cast<void*>(begin), first + bytes - begin, MADV_POPULATE_WRITE);
#endif
    auto* const bytesOf = static_cast<volatile std::uint8_t*>(pixels);
    for (std::uintptr_t page = begin; page < first + bytes; page += kPage) {
        const std::size_t at = page < first ? 0 : page - first;
        bytesOf[at] = bytesOf[at];
    }
}

void PageWarmer::start(void* pixels, std::size_t bytes) {
    wait();
    thread_ = std::thread([pixels, bytes] { warm(pixels, bytes); });
}

}  // namespace kit::detail
