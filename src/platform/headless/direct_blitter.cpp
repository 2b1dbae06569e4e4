// The headless backend's direct drawing: pictures written straight into the software renderer's
// surface with the renderer's own arithmetic.
#include "platform/headless/direct_blitter.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/detail.h"
#include "platform/render/png_decoder.h"

namespace kit::detail {
namespace {

// SDL's blend of a pixel with alpha 1..254 onto the target (its MMX blitter's arithmetic:
// each channel is src * a / 256 + dst * (255 - a) / 256 rounded down, the alpha channel
// weighting the source by 255), so direct draws give the renderer's bytes exactly.
inline std::uint32_t blendPixel(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24, na = 255 - a;
    const std::uint32_t rb = ((((s & 0xFF00FFu) * a) >> 8) & 0xFF00FFu) +
                             ((((d & 0xFF00FFu) * na) >> 8) & 0xFF00FFu);
    const std::uint32_t g = ((((s >> 8) & 0xFFu) * a) >> 8) + ((((d >> 8) & 0xFFu) * na) >> 8);
    const std::uint32_t alpha = ((a * 255) >> 8) + (((d >> 24) * na) >> 8);
    return rb | (g << 8) | (alpha << 24);
}

// Blends `count` translucent pixels onto `dst` with blendPixel's arithmetic, four at a time where
// the processor has SSE2 (the same integer operations, so the same bytes).
void blendRun(const std::uint32_t* src, std::uint32_t* dst, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaLane = _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    const __m128i all255 = _mm_set1_epi16(0xFF);
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i a = _mm_srli_epi32(s, 24);
        a = _mm_or_si128(a, _mm_slli_epi32(a, 16));  // alpha in both 16-bit halves
        const __m128i aLo = _mm_unpacklo_epi32(a, a), aHi = _mm_unpackhi_epi32(a, a);
        const auto half = [&](__m128i sw, __m128i dw, __m128i aw) {
            const __m128i sm = _mm_srli_epi16(_mm_mullo_epi16(sw, _mm_or_si128(aw, alphaLane)), 8);
            const __m128i dm = _mm_srli_epi16(_mm_mullo_epi16(dw, _mm_xor_si128(aw, all255)), 8);
            return _mm_add_epi16(sm, dm);
        };
        const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), aLo);
        const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), aHi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; ++i) dst[i] = blendPixel(src[i], dst[i]);
}

// Colour and opacity modulation of a draw, with SDL's generic blitter arithmetic: channels scaled
// by modulation / 255, then (blending) premultiplied by alpha and laid over the target pixel.
struct Modulation {
    std::uint32_t r = 255, g = 255, b = 255, a = 255;
    bool blend = true;
};

inline std::uint32_t modulatedPixel(std::uint32_t s, std::uint32_t d, const Modulation& m) {
    std::uint32_t sr = ((s >> 16) & 0xFF) * m.r / 255, sg = ((s >> 8) & 0xFF) * m.g / 255,
                  sb = (s & 0xFF) * m.b / 255, sa = (s >> 24) * m.a / 255;
    if (!m.blend) return (sa << 24) | (sr << 16) | (sg << 8) | sb;
    if (sa < 255) {
        sr = sr * sa / 255;
        sg = sg * sa / 255;
        sb = sb * sa / 255;
    }
    const std::uint32_t na = 255 - sa;
    const std::uint32_t dr = sr + na * ((d >> 16) & 0xFF) / 255, dg = sg + na * ((d >> 8) & 0xFF) / 255,
                        db = sb + na * (d & 0xFF) / 255, da = sa + na * (d >> 24) / 255;
    return (da << 24) | (dr << 16) | (dg << 8) | db;
}

#if defined(__SSE2__)
// x / 255 rounded down for 16-bit lanes holding 0..65025 (a product of two bytes), exactly.
inline __m128i divide255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}
#endif

// modulatedPixel over a run, with `force` or-ed into each source pixel (opaque draws force alpha);
// four pixels at a time where the processor has SSE2, with the same integer results.
void modulateRun(const std::uint32_t* src, std::uint32_t* dst, int count, std::uint32_t force,
                 const Modulation& m) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i forced = _mm_set1_epi32(int(force));
    const __m128i alphaLane = _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    const __m128i all255 = _mm_set1_epi16(0xFF);
    const auto lanes = [](std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        return _mm_set_epi16(short(a), short(r), short(g), short(b), short(a), short(r), short(g), short(b));
    };
    const __m128i mod = lanes(m.a, m.r, m.g, m.b);
    // One half: two pixels as 16-bit lanes B G R A.
    const auto half = [&](__m128i sw, __m128i dw) {
        sw = divide255(_mm_mullo_epi16(sw, mod));
        if (!m.blend) return sw;
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sw, 0xFF), 0xFF);
        sw = divide255(_mm_mullo_epi16(sw, _mm_or_si128(alpha, alphaLane)));  // premultiplied
        return _mm_add_epi16(sw, divide255(_mm_mullo_epi16(dw, _mm_xor_si128(alpha, all255))));
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), forced);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; ++i) dst[i] = modulatedPixel(src[i] | force, dst[i], m);
}

}  // namespace

void DirectBlitter::setTarget(SDL_Surface* surface) {
    const bool usable = surface && surface->format->format == SDL_PIXELFORMAT_ARGB8888 &&
                        !SDL_MUSTLOCK(surface);
    target_ = usable ? surface : nullptr;
}

// Splits every row of the picture into runs of opaque and of translucent pixels, skipping the
// fully transparent ones, so that drawing touches only what shows.
std::unique_ptr<DirectBlitter::Picture> DirectBlitter::keep(const DecodedImage& picture) const {
    if (!target_ || picture.pixels.empty()) return nullptr;
    auto kept = std::make_unique<Picture>();
    kept->width = picture.width;
    kept->pixels = picture.pixels;
    kept->rowSpans.reserve(std::size_t(picture.height) + 1);
    for (int y = 0; y < picture.height; ++y) {
        kept->rowSpans.push_back(std::uint32_t(kept->spans.size()));
        const std::uint32_t* row = &picture.pixels[std::size_t(y) * picture.width];
        int x = 0;
        while (x < picture.width) {
            const std::uint32_t alpha = row[x] >> 24;
            int end = x + 1;
            if (alpha == 0) {
                while (end < picture.width && (row[end] >> 24) == 0) ++end;
            } else {
                const bool opaque = alpha == 255;
                while (end < picture.width && (row[end] >> 24) != 0 && ((row[end] >> 24) == 255) == opaque)
                    ++end;
                kept->spans.push_back(Span{std::uint16_t(x), std::uint16_t(end - x), opaque});
            }
            x = end;
        }
    }
    kept->rowSpans.push_back(std::uint32_t(kept->spans.size()));
    kept->spans.shrink_to_fit();
    return kept;
}

void DirectBlitter::draw(const Picture& picture, const SDL_Rect& rect, int x, int y, bool transparent) const {
    SDL_Surface* target = target_;
    if (x >= target->w || y >= target->h || x <= -rect.w || y <= -rect.h) return;
    const int left = x < 0 ? -x : 0, top = y < 0 ? -y : 0;
    const int right = std::min(rect.w, target->w - x), bottom = std::min(rect.h, target->h - y);
    const DrawState& state = drawState();
    Modulation m{state.r, state.g, state.b, std::uint32_t(state.blendParam),
                 transparent || state.blendMode == 1};
    if (m.blend && m.a == 0) return;  // opacity 0 leaves every target byte as it is
    const bool plain = (m.r & m.g & m.b & m.a) == 255;
    const std::uint32_t force = transparent || !m.blend ? 0 : 0xFF000000u;
    const int sx0 = rect.x + left, sx1 = rect.x + right;
    auto* base = static_cast<Uint8*>(target->pixels);
    for (int row = top; row < bottom; ++row) {
        const int sy = rect.y + row;
        const std::uint32_t* src = &picture.pixels[std::size_t(sy) * picture.width];
        std::uint32_t* line = reinterpret_cast<std::uint32_t*>(base + (y + row) * target->pitch);
        const int shift = x - rect.x;  // from a picture column to a target column
        if (!transparent) {
            if (plain && !m.blend)
                std::memcpy(line + (sx0 + shift), src + sx0, std::size_t(sx1 - sx0) * 4);
            else
                modulateRun(src + sx0, line + (sx0 + shift), sx1 - sx0, force, m);
            continue;
        }
        for (std::uint32_t k = picture.rowSpans[sy], end = picture.rowSpans[sy + 1]; k < end; ++k) {
            const Span& span = picture.spans[k];
            if (span.x >= sx1) break;
            const int from = std::max<int>(span.x, sx0);
            const int to = std::min<int>(span.x + span.length, sx1);
            if (from >= to) continue;
            if (!plain)
                modulateRun(src + from, line + (from + shift), to - from, 0, m);
            else if (span.opaque)
                std::memcpy(line + (from + shift), src + from, std::size_t(to - from) * 4);
            else
                blendRun(src + from, line + (from + shift), to - from);
        }
    }
}

// SDL fills large areas with stores that bypass the cache, so the pictures drawn next would wait
// for memory; ordinary stores keep the back buffer in the cache.
void DirectBlitter::clear(const Rect* area) const {
    SDL_Surface* target = target_;
    const int x1 = area ? std::max(area->x1, 0) : 0, y1 = area ? std::max(area->y1, 0) : 0;
    const int x2 = area ? std::min(area->x2, target->w) : target->w;
    const int y2 = area ? std::min(area->y2, target->h) : target->h;
    for (int y = y1; y < y2 && x1 < x2; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + y * target->pitch);
        std::fill(row + x1, row + x2, 0xFF000000u);  // opaque black, as the renderer fills
    }
}

}  // namespace kit::detail
