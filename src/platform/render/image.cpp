// Image handles: PNG files turned into textures, cells and derived rectangles sharing them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/detail.h"
#include "platform/kit.h"
#include "platform/render/images.h"
#include "platform/render/png_decoder.h"

namespace kit::detail {
namespace {

// A run of visible pixels in one row of a picture: opaque ones are copied, translucent ones blended.
struct Span {
    std::uint16_t x = 0, length = 0;
    bool opaque = false;
};

// One texture and every handle that shows part of it.
struct SharedTexture {
    SDL_Texture* texture = nullptr;
    // The picture with its alpha forced to opaque, made on first need (opaque draw with opacity).
    SDL_Texture* opaque = nullptr;
    bool opaqueTried = false;
    bool hasAlpha = false;
    int refs = 0;
    std::string path;  // kept only for pictures with alpha, to make `opaque` later
    // With a direct target only: the pixels and, per row, the runs that are not fully transparent.
    int width = 0;
    std::vector<std::uint32_t> pixels;
    std::vector<Span> spans;
    std::vector<std::uint32_t> rowSpans;  // first span of each row, then the end: height + 1
};

// What a handle shows: a rectangle of a shared texture.
struct Image {
    int shared = -1;
    SDL_Rect rect{};
    bool live = false;
};

std::vector<SharedTexture> g_textures;
std::vector<int> g_freeTextures;
std::vector<Image> g_images;
std::vector<int> g_freeImages;
std::vector<unsigned char> g_fileBytes;  // reused between loads
DecodedImage g_picture;                  // reused between loads
SDL_Surface* g_directTarget = nullptr;   // the software renderer's surface, when headless
bool g_directDrawing = true;

// Handles start at 1 so that a zero-initialised holder never names a real picture.
Image* lookup(int handle) {
    const int index = handle - 1;
    if (index < 0 || index >= int(g_images.size()) || !g_images[index].live) return nullptr;
    return &g_images[index];
}

SDL_Texture* makeTexture(const DecodedImage& picture) {
    SDL_Renderer* r = renderer();
    if (!r) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       picture.width, picture.height);
    if (!t) return nullptr;
    if (SDL_UpdateTexture(t, nullptr, picture.pixels.data(), picture.width * 4) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

bool readPicture(const char* path, DecodedImage& picture) {
    if (!path || !kit::readFile(path, g_fileBytes)) return false;
    return decodePng(g_fileBytes.data(), g_fileBytes.size(), picture);
}

// Splits every row of the picture into runs of opaque and of translucent pixels, skipping the
// fully transparent ones, so that drawing touches only what shows.
void makeSpans(SharedTexture& s, const DecodedImage& picture) {
    s.width = picture.width;
    s.pixels = picture.pixels;
    s.rowSpans.reserve(std::size_t(picture.height) + 1);
    for (int y = 0; y < picture.height; ++y) {
        s.rowSpans.push_back(std::uint32_t(s.spans.size()));
        const std::uint32_t* row = &picture.pixels[std::size_t(y) * picture.width];
        int x = 0;
        while (x < picture.width) {
            const std::uint32_t alpha = row[x] >> 24;
            int end = x + 1;
            if (alpha == 0) {
                while (end < picture.width && (row[end] >> 24) == 0) ++end;
            } else {
                const bool opaque = alpha == 255;
                while (end < picture.width && (row[end] >> 24) != 0 &&
                       ((row[end] >> 24) == 255) == opaque)
                    ++end;
                s.spans.push_back(Span{std::uint16_t(x), std::uint16_t(end - x), opaque});
            }
            x = end;
        }
    }
    s.rowSpans.push_back(std::uint32_t(s.spans.size()));
    s.spans.shrink_to_fit();
}

int addShared(SDL_Texture* texture, const DecodedImage& picture, const char* path) {
    int index;
    if (!g_freeTextures.empty()) {
        index = g_freeTextures.back();
        g_freeTextures.pop_back();
    } else {
        index = int(g_textures.size());
        g_textures.emplace_back();
    }
    SharedTexture& s = g_textures[index];
    s = SharedTexture{};
    s.texture = texture;
    s.hasAlpha = picture.hasAlpha;
    if (picture.hasAlpha) s.path = path;
    if (g_directTarget) makeSpans(s, picture);
    return index;
}

void destroyShared(SharedTexture& s) {
    if (s.texture) SDL_DestroyTexture(s.texture);
    if (s.opaque) SDL_DestroyTexture(s.opaque);
    s = SharedTexture{};
}

void releaseShared(int index) {
    SharedTexture& s = g_textures[index];
    if (--s.refs > 0) return;
    destroyShared(s);
    g_freeTextures.push_back(index);
}

int addImage(int shared, const SDL_Rect& rect) {
    int index;
    if (!g_freeImages.empty()) {
        index = g_freeImages.back();
        g_freeImages.pop_back();
    } else {
        index = int(g_images.size());
        g_images.emplace_back();
    }
    g_images[index] = Image{shared, rect, true};
    ++g_textures[shared].refs;
    return index + 1;
}

// Loads a picture into a new shared texture; -1 on any failure.
int loadShared(const char* path, int* width, int* height) {
    DecodedImage& picture = g_picture;
    if (!renderer() || !readPicture(path, picture)) return -1;
    SDL_Texture* t = makeTexture(picture);
    if (!t) return -1;
    *width = picture.width;
    *height = picture.height;
    return addShared(t, picture, path);
}

// The texture to draw an image with, with its alpha ignored but the opacity still applied.
SDL_Texture* opaqueTexture(SharedTexture& s) {
    if (!s.hasAlpha) return s.texture;
    if (!s.opaqueTried) {
        s.opaqueTried = true;
        DecodedImage picture;
        if (readPicture(s.path.c_str(), picture)) {
            for (auto& p : picture.pixels) p |= 0xFF000000u;
            s.opaque = makeTexture(picture);
        }
    }
    return s.opaque ? s.opaque : s.texture;
}

}  // namespace

void releaseAllImages() {
    for (auto& s : g_textures)
        if (s.refs > 0 || s.texture) destroyShared(s);
    g_textures.clear();
    g_freeTextures.clear();
    g_images.clear();
    g_freeImages.clear();
    std::vector<unsigned char>().swap(g_fileBytes);
    g_picture = DecodedImage{};
}

int liveImageCount() {
    int n = 0;
    for (const auto& image : g_images) n += image.live;
    return n;
}

SDL_Surface* loadSurface(const char* path) {
    DecodedImage picture;
    if (!readPicture(path, picture)) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, picture.width, picture.height, 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    for (int y = 0; y < picture.height; ++y)
        SDL_memcpy(static_cast<Uint8*>(surface->pixels) + y * surface->pitch,
                   &picture.pixels[std::size_t(y) * picture.width], std::size_t(picture.width) * 4);
    return surface;
}

void setDirectTarget(SDL_Surface* surface) {
    const bool usable = surface && surface->format->format == SDL_PIXELFORMAT_ARGB8888 &&
                        !SDL_MUSTLOCK(surface);
    g_directTarget = usable ? surface : nullptr;
}

void setDirectDrawing(bool enabled) { g_directDrawing = enabled; }

SDL_Surface* directTarget() { return g_directDrawing ? g_directTarget : nullptr; }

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
    const std::uint32_t dr = sr + na * ((d >> 16) & 0xFF) / 255,
                        dg = sg + na * ((d >> 8) & 0xFF) / 255, db = sb + na * (d & 0xFF) / 255,
                        da = sa + na * (d >> 24) / 255;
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
        return _mm_set_epi16(short(a), short(r), short(g), short(b), short(a), short(r), short(g),
                             short(b));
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
        const __m128i s =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), forced);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; ++i) dst[i] = modulatedPixel(src[i] | force, dst[i], m);
}

// Draws `rect` of a picture with its top-left at (x, y) straight into the target surface, clipped
// to it, as the renderer would under the draw state: with the alpha honoured (transparent) only
// the runs that show are touched; otherwise every pixel counts, and as opaque when blending.
void drawDirect(const SharedTexture& s, const SDL_Rect& rect, int x, int y, bool transparent) {
    SDL_Surface* target = g_directTarget;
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
        const std::uint32_t* src = &s.pixels[std::size_t(sy) * s.width];
        std::uint32_t* line = reinterpret_cast<std::uint32_t*>(base + (y + row) * target->pitch);
        const int shift = x - rect.x;  // from a picture column to a target column
        if (!transparent) {
            if (plain && !m.blend)
                std::memcpy(line + (sx0 + shift), src + sx0, std::size_t(sx1 - sx0) * 4);
            else
                modulateRun(src + sx0, line + (sx0 + shift), sx1 - sx0, force, m);
            continue;
        }
        for (std::uint32_t k = s.rowSpans[sy], end = s.rowSpans[sy + 1]; k < end; ++k) {
            const Span& span = s.spans[k];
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

}  // namespace

// Draws one image handle; used by kit::drawImage.
int drawImageHandle(int x, int y, int handle, bool transparent) {
    SDL_Renderer* r = renderer();
    Image* image = lookup(handle);
    if (!r || !image) return -1;
    SharedTexture& s = g_textures[image->shared];
    if (g_directTarget && g_directDrawing && !s.pixels.empty()) {
        SDL_RenderFlush(r);  // what was queued before lies underneath
        drawDirect(s, image->rect, x, y, transparent);
        return 0;
    }
    const DrawState& state = drawState();
    SDL_Texture* t = s.texture;
    if (!transparent && state.blendMode == 1) t = opaqueTexture(s);
    applyDrawState(t);
    // A picture without alpha needs no blending unless the opacity applies: a plain copy.
    if ((!transparent || !s.hasAlpha) && state.blendMode != 1)
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    const SDL_Rect dst{x, y, image->rect.w, image->rect.h};
    SDL_RenderCopy(r, t, &image->rect, &dst);
    return 0;
}

}  // namespace kit::detail

namespace kit {

int loadImage(const char* path, int) {
    int width = 0, height = 0;
    const int shared = detail::loadShared(path, &width, &height);
    if (shared < 0) return -1;
    return detail::addImage(shared, SDL_Rect{0, 0, width, height});
}

int loadImageCells(const char* path, int count, int columns, int rows, int cellWidth,
                   int cellHeight, int* out, int) {
    if (!out || count <= 0) return -1;
    for (int i = 0; i < count; ++i) out[i] = -1;
    if (columns <= 0 || rows <= 0 || cellWidth <= 0 || cellHeight <= 0 || count > columns * rows)
        return -1;
    int width = 0, height = 0;
    const int shared = detail::loadShared(path, &width, &height);
    if (shared < 0) return -1;
    const int usedRows = (count + columns - 1) / columns;
    const int usedColumns = count < columns ? count : columns;
    if (usedColumns * cellWidth > width || usedRows * cellHeight > height) {
        detail::destroyShared(detail::g_textures[shared]);
        detail::g_freeTextures.push_back(shared);
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        const SDL_Rect rect{(i % columns) * cellWidth, (i / columns) * cellHeight, cellWidth,
                            cellHeight};
        out[i] = detail::addImage(shared, rect);
    }
    return 0;
}

int deriveImage(int x, int y, int width, int height, int source) {
    const detail::Image* src = detail::lookup(source);
    if (!src || width <= 0 || height <= 0) return -1;
    const SDL_Rect wanted{src->rect.x + x, src->rect.y + y, width, height};
    SDL_Rect clipped;
    if (!SDL_IntersectRect(&wanted, &src->rect, &clipped)) return -1;
    return detail::addImage(src->shared, clipped);
}

void freeImage(int image) {
    if (image != -1) deleteImage(image, 0);
}

void deleteImage(int image, int) {
    detail::Image* found = detail::lookup(image);
    if (!found) return;
    found->live = false;
    detail::releaseShared(found->shared);
    detail::g_freeImages.push_back(image - 1);
}

int drawImage(int x, int y, int image, int transparent) {
    return detail::drawImageHandle(x, y, image, transparent != 0);
}

int imageSize(int image, int* width, int* height) {
    const detail::Image* found = detail::lookup(image);
    if (width) *width = found ? found->rect.w : 0;
    if (height) *height = found ? found->rect.h : 0;
    return found ? 0 : -1;
}

}  // namespace kit
