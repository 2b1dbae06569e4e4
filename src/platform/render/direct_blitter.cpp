// The headless backend's direct drawing: pictures written straight into the software renderer's
// surface with the renderer's own arithmetic.
#include "platform/render/direct_blitter.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/detail.h"
#include "platform/render/png_decoder.h"

namespace kit::detail {
namespace {

// How a picture drawn with its alpha at full opacity and brightness shows, in SDL's blitter
// arithmetic: a pixel with alpha 0 leaves the target as it is, alpha 255 replaces it, and any
// other alpha a blends it, per channel src * a / 256 + dst * (255 - a) / 256 rounded down, the
// alpha channel weighting the source by 255. The first term is the picture's own, so it is kept
// premultiplied (alpha byte a - 1); a draw adds the target's part, and the sum never passes 254,
// so the channels add without carries. For alpha 254 the target's part is always 0: such a pixel
// is kept as an opaque one.
//
// The back buffer's alpha is not shown, and every direct draw leaves it 255 (the renderer's
// blends would leave 253 and the like), so that a finished frame is shown as it is.
constexpr std::uint32_t premultiply(std::uint32_t s) {
    const std::uint32_t a = s >> 24;
    if (a == 255) return s;
    const std::uint32_t rb = (((s & 0xFF00FFu) * a) >> 8) & 0xFF00FFu;
    const std::uint32_t g = ((((s >> 8) & 0xFFu) * a) >> 8) << 8;
    return rb | g | (a == 254 ? 0xFF000000u : ((a * 255) >> 8) << 24);
}

// What a fully transparent pixel is kept as; no premultiplied pixel has this value (alpha byte 0
// is alpha 1, whose premultiplied colour is black).
constexpr std::uint32_t kHole = 0x00FFFFFFu;

// A kept pixel `p` laid over the target pixel `d`.
inline std::uint32_t showPixel(std::uint32_t p, std::uint32_t d) {
    if (p == kHole) return d;
    if ((p >> 24) == 255) return p;
    const std::uint32_t na = 254 - (p >> 24);  // 255 - a
    const std::uint32_t rb = (((d & 0xFF00FFu) * na) >> 8) & 0xFF00FFu;
    const std::uint32_t ag = ((((d >> 8) & 0xFF00FFu) * na) >> 8) & 0xFF00FFu;
    return (p + rb + (ag << 8)) | 0xFF000000u;
}

#if defined(__SSE2__)
// showPixel on four pixels: the target's part weighted by 254 - alpha byte, which saturates to 0
// for opaque pixels; holes keep the target.
inline __m128i showPixels4(__m128i p, __m128i d) {
    const __m128i zero = _mm_setzero_si128(), c254 = _mm_set1_epi16(254);
    const auto half = [&](__m128i pw, __m128i dw) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(pw, 0xFF), 0xFF);
        return _mm_srli_epi16(_mm_mullo_epi16(dw, _mm_subs_epu16(c254, a)), 8);
    };
    const __m128i lo = half(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(d, zero));
    const __m128i shown = _mm_or_si128(_mm_add_epi8(p, _mm_packus_epi16(lo, hi)),
                                       _mm_set1_epi32(int(0xFF000000u)));
    const __m128i hole = _mm_cmpeq_epi32(p, _mm_set1_epi32(int(kHole)));
    return _mm_or_si128(_mm_and_si128(hole, d), _mm_andnot_si128(hole, shown));
}
#endif

// Lays `count` kept pixels over `dst`, four at a time where the processor has SSE2.
inline void showRun(const std::uint32_t* src, std::uint32_t* dst, int count) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), showPixels4(p, d));
    }
#endif
    for (; i < count; ++i) dst[i] = showPixel(src[i], dst[i]);
}

#if defined(__x86_64__) || defined(__i386__)
#define RUNEPO_AVX2 __attribute__((target("avx2")))

// showPixels4 on eight pixels.
RUNEPO_AVX2 inline __m256i showPixels8(__m256i p, __m256i d) {
    const __m256i zero = _mm256_setzero_si256(), c254 = _mm256_set1_epi16(254);
    // The alpha byte of pixels 0-1 (then 2-3) of each 128-bit half, spread over their 16-bit lanes.
    const __m256i alphaLo = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1,  //
                                             3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i alphaHi = _mm256_add_epi8(alphaLo, _mm256_set1_epi16(8));
    const __m256i naLo = _mm256_subs_epu16(c254, _mm256_shuffle_epi8(p, alphaLo));
    const __m256i naHi = _mm256_subs_epu16(c254, _mm256_shuffle_epi8(p, alphaHi));
    const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), naLo), 8);
    const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), naHi), 8);
    const __m256i shown = _mm256_or_si256(_mm256_add_epi8(p, _mm256_packus_epi16(lo, hi)),
                                          _mm256_set1_epi32(int(0xFF000000u)));
    return _mm256_blendv_epi8(shown, d, _mm256_cmpeq_epi32(p, _mm256_set1_epi32(int(kHole))));
}

// showRun eight pixels at a time, the last few under a mask.
RUNEPO_AVX2 inline void showRunAvx2(const std::uint32_t* src, std::uint32_t* dst, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), showPixels8(p, d));
    }
    if (i == count) return;
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i),
                                            _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i p = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), mask);
    const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + i), mask);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), mask, showPixels8(p, d));
}
#endif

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

// A pixel premultiplied for a draw under `m` (blending) laid over the target pixel: what
// modulatedPixel gives, the source's part computed beforehand.
inline std::uint32_t tintedPixel(std::uint32_t p, std::uint32_t d) {
    const std::uint32_t na = 255 - (p >> 24);
    const auto channel = [&](int shift) { return (((d >> shift) & 0xFF) * na / 255) << shift; };
    return p + channel(24) + channel(16) + channel(8) + channel(0);
}

// tintedPixel over a run, four pixels at a time where the processor has SSE2.
void tintedRun(const std::uint32_t* src, std::uint32_t* dst, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), all255 = _mm_set1_epi16(0xFF);
    const auto half = [&](__m128i pw, __m128i dw) {
        const __m128i na = _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(pw, 0xFF), 0xFF), all255);
        return divide255(_mm_mullo_epi16(dw, na));
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = half(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_add_epi8(p, _mm_packus_epi16(lo, hi)));
    }
#endif
    for (; i < count; ++i) dst[i] = tintedPixel(src[i], dst[i]);
}

#if defined(RUNEPO_AVX2)
// divide255 on sixteen lanes.
RUNEPO_AVX2 inline __m256i divide255x16(__m256i x) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)),
                                              _mm256_srli_epi16(x, 8)),
                             8);
}

// modulateRun's arithmetic on four pixels held as 16-bit lanes B G R A.
RUNEPO_AVX2 inline __m256i modulateLanes(__m256i sw, __m256i dw, __m256i mod, bool blend) {
    sw = divide255x16(_mm256_mullo_epi16(sw, mod));
    if (!blend) return sw;
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sw, 0xFF), 0xFF);
    const __m256i alphaLane = _mm256_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    sw = divide255x16(_mm256_mullo_epi16(sw, _mm256_or_si256(alpha, alphaLane)));  // premultiplied
    const __m256i na = _mm256_xor_si256(alpha, _mm256_set1_epi16(0xFF));
    return _mm256_add_epi16(sw, divide255x16(_mm256_mullo_epi16(dw, na)));
}

// modulateRun eight pixels at a time, the last few under a mask.
RUNEPO_AVX2 void modulateRunAvx2(const std::uint32_t* src, std::uint32_t* dst, int count, std::uint32_t force,
                                 const Modulation& m) {
    const __m256i zero = _mm256_setzero_si256(), forced = _mm256_set1_epi32(int(force));
    const short a = short(m.a), r = short(m.r), g = short(m.g), b = short(m.b);
    const __m256i mod = _mm256_set_epi16(a, r, g, b, a, r, g, b, a, r, g, b, a, r, g, b);
    const auto eight = [&](__m256i s, __m256i d) RUNEPO_AVX2 {
        s = _mm256_or_si256(s, forced);
        const __m256i lo = modulateLanes(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), mod,
                                         m.blend);
        const __m256i hi = modulateLanes(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), mod,
                                         m.blend);
        return _mm256_packus_epi16(lo, hi);
    };
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), eight(s, d));
    }
    if (i == count) return;
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i),
                                            _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), mask);
    const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + i), mask);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), mask, eight(s, d));
}

// tintedPixel on eight pixels.
RUNEPO_AVX2 inline __m256i tintedPixels8(__m256i p, __m256i d) {
    const __m256i zero = _mm256_setzero_si256(), all255 = _mm256_set1_epi16(0xFF);
    const __m256i alphaLo = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1,  //
                                             3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i alphaHi = _mm256_add_epi8(alphaLo, _mm256_set1_epi16(8));
    const __m256i naLo = _mm256_xor_si256(_mm256_shuffle_epi8(p, alphaLo), all255);
    const __m256i naHi = _mm256_xor_si256(_mm256_shuffle_epi8(p, alphaHi), all255);
    const __m256i lo = divide255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), naLo));
    const __m256i hi = divide255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), naHi));
    return _mm256_add_epi8(p, _mm256_packus_epi16(lo, hi));
}

// tintedRun eight pixels at a time, the last few under a mask.
RUNEPO_AVX2 void tintedRunAvx2(const std::uint32_t* src, std::uint32_t* dst, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), tintedPixels8(p, d));
    }
    if (i == count) return;
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i),
                                            _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i p = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), mask);
    const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + i), mask);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), mask, tintedPixels8(p, d));
}
#endif

// SDL fills large areas with stores that bypass the cache, so the pictures drawn next would wait
// for memory; ordinary stores keep the back buffer in the cache.
void fillBlack(std::uint32_t* row, int from, int to) {
    std::fill(row + from, row + to, 0xFF000000u);  // opaque black, as the renderer fills
}

std::uint32_t* targetRow(SDL_Surface* target, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(target->pixels) +
                                            std::ptrdiff_t(y) * target->pitch);
}

// Copies a run of pixels, made opaque unless they already are.
inline void copyOpaque(const std::uint32_t* src, std::uint32_t* dst, int count, bool opaque) {
    if (opaque) {
        std::memcpy(dst, src, std::size_t(count) * 4);
        return;
    }
    for (int i = 0; i < count; ++i) dst[i] = src[i] | 0xFF000000u;
}

// Where a draw lands once clipped: picture rows sy0..sy1 and columns sx0..sx1, each picture pixel
// `shift` columns right and `rowShift` rows below where it is in the picture.
struct Clip {
    int sy0, sy1, sx0, sx1, shift, rowShift;
    Uint8* base;
    int pitch;

    std::uint32_t* line(int sy) const {
        return reinterpret_cast<std::uint32_t*>(base + std::ptrdiff_t(sy + rowShift) * pitch) + shift;
    }
};

// A picture drawn with its alpha at full opacity and brightness: solid runs copied, the others
// laid over the target by `Show`. Inlined into one function per instruction set.
template <void (*Show)(const std::uint32_t*, std::uint32_t*, int)>
[[gnu::always_inline]] inline void drawShown(const DirectBlitter::Picture& picture, const Clip& c) {
    const std::uint32_t* shown = picture.shown();
    for (int sy = c.sy0; sy < c.sy1; ++sy) {
        const std::uint32_t* src = shown + std::size_t(sy) * picture.width;
        std::uint32_t* line = c.line(sy);
        for (std::uint32_t k = picture.rowSpans[sy], end = picture.rowSpans[sy + 1]; k < end; ++k) {
            const DirectBlitter::Span& span = picture.spans[k];
            if (span.x >= c.sx1) break;
            const int from = std::max<int>(span.x, c.sx0), to = std::min<int>(span.x + span.length, c.sx1);
            if (from >= to) continue;
            if (span.solid)
                std::memcpy(line + from, src + from, std::size_t(to - from) * 4);
            else
                Show(src + from, line + from, to - from);
        }
    }
}

void drawShownBaseline(const DirectBlitter::Picture& picture, const Clip& c) {
    drawShown<showRun>(picture, c);
}

// The drawing loops of one instruction set; the widest the processor runs draws unless a test
// asks for another.
struct Kernels {
    void (*shown)(const DirectBlitter::Picture&, const Clip&) = drawShownBaseline;
    void (*modulate)(const std::uint32_t*, std::uint32_t*, int, std::uint32_t,
                     const Modulation&) = modulateRun;
    void (*tinted)(const std::uint32_t*, std::uint32_t*, int) = tintedRun;
};

#if defined(RUNEPO_AVX2)
RUNEPO_AVX2 void drawShownAvx2(const DirectBlitter::Picture& picture, const Clip& c) {
    drawShown<showRunAvx2>(picture, c);
}

// The loops of each level the processor runs, baseline first.
std::vector<Kernels> supportedKernels() {
    __builtin_cpu_init();
    std::vector<Kernels> levels{Kernels{}};
    if (__builtin_cpu_supports("avx2"))
        levels.push_back(Kernels{drawShownAvx2, modulateRunAvx2, tintedRunAvx2});
    return levels;
}
#else
std::vector<Kernels> supportedKernels() { return {Kernels{}}; }
#endif

const std::vector<Kernels>& kernelLevels() {
    static const std::vector<Kernels> levels = supportedKernels();
    return levels;
}

Kernels g_kernels = kernelLevels().back();

// The picture's pixels premultiplied for a translucent draw under `m`, when that state has come
// back: made in the least recently made of two slots the second time it is drawn without them, so
// a picture drawn in ever new states (a fade) makes none. Null when there are none yet. The slots
// get their memory on the first such draw, so that the draws after it allocate nothing.
const std::uint32_t* tintedPixels(const DirectBlitter::Picture& picture, const Modulation& m) {
    const std::uint32_t state = (m.r << 24) | (m.g << 16) | (m.b << 8) | m.a;
    for (const auto& t : picture.tinted)
        if (t.state == state) return t.pixels.data();
    if (picture.missed[0] != state && picture.missed[1] != state) {
        picture.missed = {picture.missed[1], state};
        for (auto& t : picture.tinted) t.pixels.resize(picture.pixels.size());
        return nullptr;
    }
    auto& t = picture.tinted[std::size_t(picture.nextTinted)];
    picture.nextTinted ^= 1;
    t.state = state;
    // Laid over black, a modulated pixel is the source's part alone.
    std::fill(t.pixels.begin(), t.pixels.end(), 0u);
    g_kernels.modulate(picture.pixels.data(), t.pixels.data(), int(t.pixels.size()), 0, m);
    return t.pixels.data();
}

}  // namespace

int DirectBlitter::loopLevels() { return int(kernelLevels().size()); }

void DirectBlitter::useLoops(int level) { g_kernels = kernelLevels().at(std::size_t(level)); }

void DirectBlitter::setTarget(SDL_Surface* surface) {
    const bool usable = surface && surface->format->format == SDL_PIXELFORMAT_ARGB8888 &&
                        !SDL_MUSTLOCK(surface);
    target_ = usable ? surface : nullptr;
    pending_.assign(target_ ? std::size_t(target_->h) : 0, Pending{});
    pendingRows_ = 0;
    pendingFrame_ = nullptr;
}

// Splits every row of the picture into runs to copy and runs to lay over the target, leaving out
// the transparent pixels at the ends and in long gaps, so that drawing touches little more than
// what shows; a fully opaque picture needs no runs. Short pieces join the run around them: a run
// costs more than a few pixels do.
std::unique_ptr<DirectBlitter::Picture> DirectBlitter::keep(const DecodedImage& picture) const {
    constexpr int kLongRun = 32;  // a solid run this long is copied alone, a gap this long skipped
    if (!target_ || picture.pixels.empty()) return nullptr;
    auto kept = std::make_unique<Picture>();
    kept->width = picture.width;
    kept->pixels = picture.pixels;
    kept->opaque = std::all_of(picture.pixels.begin(), picture.pixels.end(),
                               [](std::uint32_t p) { return (p >> 24) == 255; });
    if (kept->opaque) return kept;
    kept->shownPixels = picture.pixels;
    for (std::uint32_t& p : kept->shownPixels) p = (p >> 24) == 0 ? kHole : premultiply(p);
    // 0: transparent, 1: blended, 2: solid (alpha 255 and 254).
    const auto kind = [](std::uint32_t p) { return (p >> 24) == 0 ? 0 : (p >> 24) >= 254 ? 2 : 1; };
    kept->rowSpans.reserve(std::size_t(picture.height) + 1);
    for (int y = 0; y < picture.height; ++y) {
        kept->rowSpans.push_back(std::uint32_t(kept->spans.size()));
        const std::uint32_t* row = &picture.pixels[std::size_t(y) * picture.width];
        int open = -1, openEnd = 0;  // the mixed run being gathered
        const auto close = [&] {
            if (open >= 0)
                kept->spans.push_back(Span{std::uint16_t(open), std::uint16_t(openEnd - open), false});
            open = -1;
        };
        for (int x = 0, end; x < picture.width; x = end) {
            const int k = kind(row[x]);
            for (end = x + 1; end < picture.width && kind(row[end]) == k;) ++end;
            const bool isLong = end - x >= kLongRun;
            if (k == 0) {
                if (isLong) close();
            } else if (k == 2 && isLong) {
                close();
                kept->spans.push_back(Span{std::uint16_t(x), std::uint16_t(end - x), true});
            } else {
                if (open < 0) open = x;
                openEnd = end;
            }
        }
        close();
    }
    kept->rowSpans.push_back(std::uint32_t(kept->spans.size()));
    kept->spans.shrink_to_fit();
    return kept;
}

void DirectBlitter::draw(const Picture& picture, const SDL_Rect& rect, int x, int y, bool transparent,
                         std::uint32_t tint) {
    SDL_Surface* target = target_;
    if (x >= target->w || y >= target->h || x <= -rect.w || y <= -rect.h) return;
    const int left = x < 0 ? -x : 0, top = y < 0 ? -y : 0;
    const int right = std::min(rect.w, target->w - x), bottom = std::min(rect.h, target->h - y);
    const DrawState& state = drawState();
    // As applyDrawState scales a texture's colour modulation by the brightness.
    Modulation m{((tint >> 16) & 0xFF) * state.r / 255, ((tint >> 8) & 0xFF) * state.g / 255,
                 (tint & 0xFF) * state.b / 255, std::uint32_t(state.blendParam),
                 transparent || state.blendMode == 1};
    if (m.blend && m.a == 0) return;  // opacity 0 leaves every target byte as it is
    const bool plain = (m.r & m.g & m.b & m.a) == 255;
    const Clip c{rect.y + top,
                 rect.y + bottom,
                 rect.x + left,
                 rect.x + right,
                 x - rect.x,
                 y - rect.y,
                 static_cast<Uint8*>(target->pixels),
                 target->pitch};
    // Every pixel of the rectangle counts when the alpha is ignored or all opaque: copied when
    // nothing modulates them, else modulated (as opaque when the alpha is ignored).
    const bool whole = !transparent || picture.opaque;
    const bool copy = whole && plain && (!m.blend || picture.opaque);
    if (pendingRows_ > 0) {
        for (int sy = c.sy0; sy < c.sy1; ++sy)
            settleRow(sy + c.rowShift, c.sx0 + c.shift, c.sx1 + c.shift, copy || (whole && !m.blend));
    }
    if (transparent && plain && !picture.opaque) return g_kernels.shown(picture, c);
    // Ignoring the alpha makes every source pixel opaque (which the colours do not depend on when
    // nothing blends).
    const std::uint32_t force = transparent ? 0 : 0xFF000000u;
    if (whole) {
        for (int sy = c.sy0; sy < c.sy1; ++sy) {
            const std::uint32_t* src = &picture.pixels[std::size_t(sy) * picture.width];
            if (copy)
                copyOpaque(src + c.sx0, c.line(sy) + c.sx0, c.sx1 - c.sx0, picture.opaque);
            else
                g_kernels.modulate(src + c.sx0, c.line(sy) + c.sx0, c.sx1 - c.sx0, force, m);
        }
        return;
    }
    // Translucent or tinted draws of a picture with alpha: only the runs that show are touched,
    // from pixels premultiplied for this state when it has come back.
    const std::uint32_t* tinted = tintedPixels(picture, m);
    for (int sy = c.sy0; sy < c.sy1; ++sy) {
        const std::size_t rowStart = std::size_t(sy) * picture.width;
        std::uint32_t* line = c.line(sy);
        for (std::uint32_t k = picture.rowSpans[sy], end = picture.rowSpans[sy + 1]; k < end; ++k) {
            const Span& span = picture.spans[k];
            if (span.x >= c.sx1) break;
            const int from = std::max<int>(span.x, c.sx0), to = std::min<int>(span.x + span.length, c.sx1);
            if (from >= to) continue;
            if (tinted)
                g_kernels.tinted(tinted + rowStart + from, line + from, to - from);
            else
                g_kernels.modulate(&picture.pixels[rowStart + from], line + from, to - from, 0, m);
        }
    }
}

// A screen is cleared every frame and then mostly drawn over by opaque pictures, so the black of
// a whole-screen clear waits row by row for what comes next.
void DirectBlitter::clear(const Rect* area) {
    SDL_Surface* target = target_;
    const int x1 = area ? std::max(area->x1, 0) : 0, y1 = area ? std::max(area->y1, 0) : 0;
    const int x2 = area ? std::min(area->x2, target->w) : target->w;
    const int y2 = area ? std::min(area->y2, target->h) : target->h;
    if (x1 == 0 && y1 == 0 && x2 == target->w && y2 == target->h) {
        std::fill(pending_.begin(), pending_.end(), Pending{0, target->w});
        pendingRows_ = target->h;
        pendingFrame_ = nullptr;
        return;
    }
    for (int y = y1; y < y2 && x1 < x2; ++y) {
        if (pendingRows_ > 0) settleRow(y, x1, x2, true);
        fillBlack(targetRow(target, y), x1, x2);
    }
}

void DirectBlitter::showLater(const std::uint32_t* frame) {
    std::fill(pending_.begin(), pending_.end(), Pending{0, target_->w});
    pendingRows_ = target_->h;
    pendingFrame_ = frame;
    touched_ = false;
}

void DirectBlitter::writePending(int y, int from, int to) const {
    std::uint32_t* row = targetRow(target_, y);
    if (!pendingFrame_) return fillBlack(row, from, to);
    std::memcpy(row + from, pendingFrame_ + std::size_t(y) * target_->w + from, std::size_t(to - from) * 4);
}

void DirectBlitter::settleRow(int y, int from, int to, bool covered) {
    Pending& p = pending_[std::size_t(y)];
    if (to <= p.from || from >= p.to) return;
    touched_ = true;
    if (!covered) writePending(y, std::max(from, p.from), std::min(to, p.to));
    // What stays pending is one run: the part left of the draw is settled when some remains right.
    if (from <= p.from) {
        p.from = std::min(to, p.to);
    } else if (to >= p.to) {
        p.to = from;
    } else {
        writePending(y, p.from, from);
        p.from = to;
    }
    if (p.from >= p.to) {
        p = Pending{};
        --pendingRows_;
    }
}

void DirectBlitter::settleAll() {
    for (int y = 0; y < target_->h; ++y) {
        Pending& p = pending_[std::size_t(y)];
        if (p.from < p.to) writePending(y, p.from, p.to);
        p = Pending{};
    }
    pendingRows_ = 0;
}

}  // namespace kit::detail
