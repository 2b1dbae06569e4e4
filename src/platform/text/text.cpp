// The kit's text: fonts by face name, drawing and measuring strings through the rendered-string
// cache, and the default font the game sets up with setDefaultFont*.
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/detail.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "platform/render/images.h"
#include "platform/text/font_resolver.h"
#include "platform/text/shift_jis.h"
#include "platform/text/text_cache.h"

namespace kit::detail {
namespace {

constexpr int kDefaultSize = 16, kDefaultThickness = 6, kDefaultType = 0;
constexpr char kDefaultFace[] = "ＭＳ ゴシック";
constexpr int kFormatBufferSize = 2048;

// An opened font file at one pixel size and weight; shared by every handle that asks for it.
struct OpenedFont {
    std::string path;
    int faceIndex = 0;
    int pixelSize = 0;
    bool bold = false;
    bool lightHinting = false;
    TTF_Font* ttf = nullptr;
};

// What a font handle stands for.
struct FontSlot {
    bool live = false;
    bool internal = false;  // the default font: not the game's handle, not counted as live
    bool antiAliased = false;
    TTF_Font* ttf = nullptr;
    TTF_Font* light = nullptr;  // the same face lightly hinted, for glyphs full hinting loses
    int pixelSize = 0;
    bool bold = false;
};

// The default font as made from the settings it was made with.
struct DefaultFont {
    int handle = -1;
    int size = 0, thickness = 0, type = 0;
};

bool g_ttfUp = false;
std::vector<std::unique_ptr<OpenedFont>> g_opened;  // kept open until shutdown
std::vector<FontSlot> g_fonts;
std::vector<int> g_freeFonts;
std::map<std::string, ResolvedFont, std::less<>> g_resolved;  // by face name
DefaultFont g_default;
// The face Latin text is set in, looked for when text first needs it (a start need not wait for
// the system's font list); no path = every text in its font's face.
std::string g_latinName;
ResolvedFont g_latinFace;
bool g_latinLooked = true;                // g_latinFace is g_latinName's
std::vector<std::string> g_untranslated;  // see headless::untranslatedTexts
TextCache g_cache;
int g_renderCount = 0;

// Sets the point size at which the font's line (ascent + descent) is `pixels` tall, the way the
// game's sizes are meant; for most Japanese faces the first guess is already exact.
void fitPixelHeight(TTF_Font* font, int pixels) {
    int points = pixels;
    for (int attempt = 0; attempt < 4; ++attempt) {
        int height = TTF_FontHeight(font);
        if (height == pixels || height <= 0) return;
        int next = std::max(1, (points * pixels + height / 2) / height);
        if (next == points) return;
        points = next;
        if (TTF_SetFontSize(font, points) != 0) return;
    }
}

const ResolvedFont& resolveCached(const char* face) {
    std::string_view key = face != nullptr ? face : "";
    auto it = g_resolved.find(key);
    if (it == g_resolved.end()) it = g_resolved.emplace(std::string(key), resolveFont(face)).first;
    return it->second;
}

TTF_Font* openShared(const ResolvedFont& file, int pixelSize, bool bold, bool lightHinting) {
    for (const auto& opened : g_opened) {
        if (opened->path == file.path && opened->faceIndex == file.faceIndex &&
            opened->pixelSize == pixelSize && opened->bold == bold && opened->lightHinting == lightHinting) {
            return opened->ttf;
        }
    }
    TTF_Font* ttf = TTF_OpenFontIndex(file.path.c_str(), pixelSize, file.faceIndex);
    if (ttf == nullptr) return nullptr;
    fitPixelHeight(ttf, pixelSize);
    if (bold) TTF_SetFontStyle(ttf, TTF_STYLE_BOLD);
    if (lightHinting) TTF_SetFontHinting(ttf, TTF_HINTING_LIGHT);
    g_opened.push_back(std::make_unique<OpenedFont>(
        OpenedFont{file.path, file.faceIndex, pixelSize, bold, lightHinting, ttf}));
    return ttf;
}

int makeFont(const char* face, int size, int thickness, int type, bool internal) {
    if (!g_ttfUp) return -1;
    if (size <= 0) size = kDefaultSize;
    size = std::min(size, 512);
    if (thickness < 0) thickness = kDefaultThickness;
    if (type < 0) type = kDefaultType;

    const ResolvedFont& file = resolveCached(face);
    if (file.path.empty()) return -1;
    TTF_Font* ttf = openShared(file, size, thickness >= 7, false);
    if (ttf == nullptr) return -1;
    // Types 0..3 are drawn solid; the anti-aliased types start at 4.
    const bool antiAliased = type >= 4;
    TTF_Font* light = antiAliased ? openShared(file, size, thickness >= 7, true) : nullptr;

    int handle;
    if (!g_freeFonts.empty()) {
        handle = g_freeFonts.back();
        g_freeFonts.pop_back();
    } else {
        handle = static_cast<int>(g_fonts.size());
        g_fonts.emplace_back();
    }
    g_fonts[handle] = FontSlot{true, internal, antiAliased, ttf, light, size, thickness >= 7};
    return handle;
}

FontSlot* fontSlot(int font) {
    if (font < 0 || font >= static_cast<int>(g_fonts.size()) || !g_fonts[font].live) return nullptr;
    return &g_fonts[font];
}

void freeFont(int font) {
    g_cache.flushFont(font);
    g_fonts[font] = FontSlot{};
    g_freeFonts.push_back(font);
}

// The default font for the current default settings, made (again) when they changed.
int defaultFont() {
    const Settings& s = settings();
    if (g_default.handle >= 0 && g_default.size == s.fontSize && g_default.thickness == s.fontThickness &&
        g_default.type == s.fontType) {
        return g_default.handle;
    }
    if (g_default.handle >= 0) freeFont(g_default.handle);
    g_default = DefaultFont{makeFont(kDefaultFace, s.fontSize, s.fontThickness, s.fontType, true), s.fontSize,
                            s.fontThickness, s.fontType};
    return g_default.handle;
}

// The next code point of well-formed UTF-8 text, advancing `p`.
Uint32 nextCodePoint(const char*& p) {
    const auto c = static_cast<unsigned char>(*p++);
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    Uint32 code = extra == 0 ? c : c & (0x3Fu >> extra);
    for (int i = 0; i < extra && *p != '\0'; ++i)
        code = (code << 6) | (static_cast<unsigned char>(*p++) & 0x3Fu);
    return code;
}

const ResolvedFont& latinFace() {
    if (!g_latinLooked) g_latinFace = resolveFontAsNamed(g_latinName.c_str());
    g_latinLooked = true;
    return g_latinFace;
}

// The Latin face at the slot's size, when one is set and has every character of `text`.
TTF_Font* latinFaceFor(const FontSlot& slot, const char* text) {
    if (latinFace().path.empty()) return nullptr;
    TTF_Font* latin = openShared(latinFace(), slot.pixelSize, slot.bold, false);
    if (latin == nullptr) return nullptr;
    for (const char* p = text; *p != '\0';)
        if (!TTF_GlyphIsProvided32(latin, nextCodePoint(p))) return nullptr;
    return latin;
}

// True for kana, kanji, Japanese punctuation and the full- and half-width forms.
bool isJapanese(Uint32 code) {
    return (code >= 0x3000 && code <= 0x30FF) || (code >= 0x4E00 && code <= 0x9FFF) ||
           (code >= 0xFF01 && code <= 0xFF9F);
}

// Notes a text that reaches the screen in Japanese while another language is on.
void noteUntranslated(const char* text) {
    bool japanese = false;
    for (const char* p = text; *p != '\0' && !japanese;) japanese = isJapanese(nextCodePoint(p));
    if (!japanese || std::find(g_untranslated.begin(), g_untranslated.end(), text) != g_untranslated.end())
        return;
    if (g_untranslated.size() < 256) g_untranslated.emplace_back(text);
}

// The face an entry is set in.
TTF_Font* faceOf(const FontSlot& slot, const TextCache::Entry& e) {
    TTF_Font* latin = e.latin ? latinFaceFor(slot, e.text()) : nullptr;
    return latin != nullptr ? latin : slot.ttf;
}

// The cache entry for (font, encoding, bytes), measured on first use; null for an empty string.
TextCache::Entry* lookup(int font, const FontSlot& slot, TextEncoding encoding, std::string_view bytes) {
    if (bytes.empty()) return nullptr;
    std::uint64_t hash = TextCache::hashKey(font, encoding, bytes);
    if (TextCache::Entry* hit = g_cache.find(font, encoding, bytes, hash)) return hit;

    TextCache::Entry& e = g_cache.insert(font, encoding, bytes, hash);
    if (encoding == TextEncoding::ShiftJis) {
        convertShiftJis(bytes, e.utf8);
        e.converted = true;
    } else if (!isValidUtf8(bytes)) {
        replaceInvalidUtf8(bytes, e.utf8);
        e.converted = true;
    }
    // Ranking names keep the font's own face, which shows their half-width kana.
    TTF_Font* latin = encoding == TextEncoding::Utf8 ? latinFaceFor(slot, e.text()) : nullptr;
    e.latin = latin != nullptr;
    if (encoding == TextEncoding::Utf8 && !e.latin && !latinFace().path.empty()) noteUntranslated(e.text());
    int w = 0, h = 0;
    if (TTF_SizeUTF8(latin != nullptr ? latin : slot.ttf, e.text(), &w, &h) == 0) {
        e.width = w;
        e.height = h;
    }
    return &e;
}

// True when full hinting thins the glyph to nothing (no ink rows or columns) while the lightly
// hinted glyph has ink: the low line of the gothic face at 16 and 20 pixels.
bool lostToHinting(const FontSlot& slot, Uint32 code) {
    int minx, maxx, miny, maxy, advance;
    if (TTF_GlyphMetrics32(slot.ttf, code, &minx, &maxx, &miny, &maxy, &advance) != 0) return false;
    if (maxx > minx && maxy > miny) return false;
    if (TTF_GlyphMetrics32(slot.light, code, &minx, &maxx, &miny, &maxy, &advance) != 0) return false;
    return maxx > minx && maxy > miny;
}

// Adds the lightly hinted form of every glyph that full hinting lost to the rendered string,
// at the glyph's own pen position, growing the surface where its ink reaches past the box.
// Every pixel rendered already stays as it is, so nothing drawn today moves. Returns the new
// surface (the old one is freed), or the old one when no glyph was lost.
SDL_Surface* addLostGlyphs(const FontSlot& slot, const char* text, SDL_Surface* surface) {
    if (slot.light == nullptr) return surface;
    struct Lost {
        Uint32 code;
        int x;
    };
    std::vector<Lost> lost;
    int pen = 0, left = 0;  // the renderer moves the whole line right when a glyph starts left of 0
    Uint32 previous = 0;
    for (const char* p = text; *p != '\0';) {
        const Uint32 code = nextCodePoint(p);
        int minx, maxx, miny, maxy, advance;
        if (TTF_GlyphMetrics32(slot.ttf, code, &minx, &maxx, &miny, &maxy, &advance) != 0) continue;
        if (previous != 0) pen += TTF_GetFontKerningSizeGlyphs32(slot.ttf, previous, code);
        left = std::min(left, pen + minx);
        if (lostToHinting(slot, code)) lost.push_back({code, pen});
        pen += advance;
        previous = code;
    }
    if (lost.empty()) return surface;

    std::vector<SDL_Surface*> glyphs;
    int width = surface->w, height = surface->h;
    for (Lost& g : lost) {
        int minx, maxx, miny, maxy, advance;
        TTF_GlyphMetrics32(slot.light, g.code, &minx, &maxx, &miny, &maxy, &advance);
        g.x += -left + std::min(0, minx);  // a glyph surface starts at its ink when that is left of the pen
        SDL_Surface* glyph = TTF_RenderGlyph32_Blended(slot.light, g.code, SDL_Color{255, 255, 255, 255});
        SDL_Surface* argb = glyph != nullptr ? SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_ARGB8888, 0)
                                             : nullptr;
        SDL_FreeSurface(glyph);
        glyphs.push_back(argb);
        if (argb == nullptr) continue;
        width = std::max(width, g.x + argb->w);
        height = std::max(height, argb->h);
    }
    SDL_Surface* grown = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* base = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (grown != nullptr && base != nullptr) {
        SDL_FillRect(grown, nullptr, 0x00FFFFFF);  // white, fully transparent, as the renderer leaves it
        SDL_SetSurfaceBlendMode(base, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(base, nullptr, grown, nullptr);
        for (std::size_t i = 0; i < lost.size(); ++i) {
            const SDL_Surface* glyph = glyphs[i];
            if (glyph == nullptr) continue;
            for (int y = 0; y < glyph->h; ++y) {
                const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(glyph->pixels) +
                                                                   y * glyph->pitch);
                auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(grown->pixels) + y * grown->pitch);
                for (int x = 0; x < glyph->w; ++x) {
                    const int at = lost[i].x + x;
                    if (at < 0 || (from[x] >> 24) <= (to[at] >> 24)) continue;
                    to[at] = (from[x] & 0xFF000000u) | 0x00FFFFFFu;  // white glyphs: the coverage is all
                }
            }
        }
    }
    for (SDL_Surface* glyph : glyphs) SDL_FreeSurface(glyph);
    SDL_FreeSurface(base);
    if (grown == nullptr || base == nullptr) {
        SDL_FreeSurface(grown);
        return surface;
    }
    SDL_FreeSurface(surface);
    return grown;
}

// Renders the entry's white glyphs once: into the screen's own copy where the screen draws
// pictures itself, otherwise into a texture. False when there is nothing to show.
bool renderGlyphs(const FontSlot& slot, TextCache::Entry& e) {
    if (e.kept || e.texture) return true;
    if (e.renderFailed) return false;
    SDL_Renderer* r = renderer();
    if (r == nullptr) return false;
    const SDL_Color white{255, 255, 255, 255};
    TTF_Font* face = faceOf(slot, e);
    SDL_Surface* surface = slot.antiAliased ? TTF_RenderUTF8_Blended(face, e.text(), white)
                                            : TTF_RenderUTF8_Solid(face, e.text(), white);
    ++g_renderCount;
    if (surface == nullptr) {
        e.renderFailed = true;
        return false;
    }
    if (face == slot.ttf) surface = addLostGlyphs(slot, e.text(), surface);
    e.kept = keepSurface(surface);
    if (!e.kept) e.texture = SDL_CreateTextureFromSurface(r, surface);
    e.pictureWidth = surface->w;
    e.pictureHeight = surface->h;
    SDL_FreeSurface(surface);
    e.renderFailed = !e.kept && e.texture == nullptr;
    return !e.renderFailed;
}

int drawBytes(int x, int y, std::string_view bytes, Colour colour, int font,
              TextEncoding encoding = TextEncoding::Utf8) {
    FontSlot* slot = fontSlot(font);
    if (slot == nullptr) return -1;
    TextCache::Entry* e = lookup(font, *slot, encoding, bytes);
    if (e == nullptr) return 0;
    if (!renderGlyphs(*slot, *e)) return 0;
    if (e->kept && drawKeptPicture(*e->kept, x, y, e->pictureWidth, e->pictureHeight, colour)) return 0;
    if (e->texture == nullptr && e->kept) e->texture = textureOfKept(*e->kept);
    SDL_Texture* texture = e->texture;
    if (texture == nullptr) return 0;
    applyDrawState(texture, static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                   static_cast<Uint8>(colour));
    const SDL_Rect target{x, y, e->pictureWidth, e->pictureHeight};
    return SDL_RenderCopy(renderer(), texture, nullptr, &target) == 0 ? 0 : -1;
}

int widthOf(int font, std::string_view bytes, TextEncoding encoding = TextEncoding::Utf8) {
    FontSlot* slot = fontSlot(font);
    if (slot == nullptr) return -1;
    TextCache::Entry* e = lookup(font, *slot, encoding, bytes);
    return e != nullptr ? e->width : 0;
}

// Formats into `buffer` (truncating); the formatted length that fits.
std::string_view formatInto(char (&buffer)[kFormatBufferSize], const char* format, va_list args) {
    if (format == nullptr) return {};
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0) return {};
    return {buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1)};
}

}  // namespace

bool textInit() {
    if (!g_ttfUp) g_ttfUp = TTF_Init() == 0;
    return g_ttfUp;
}

void textShutdown() {
    g_cache.clear();
    g_fonts.clear();
    g_freeFonts.clear();
    g_default = DefaultFont{};
    g_latinName.clear();
    g_latinFace = ResolvedFont{};
    g_latinLooked = true;
    g_untranslated.clear();
    for (const auto& opened : g_opened) TTF_CloseFont(opened->ttf);
    g_opened.clear();
    if (g_ttfUp) TTF_Quit();
    g_ttfUp = false;
    closeShiftJisConverter();
}

int liveFontCount() {
    return static_cast<int>(std::count_if(g_fonts.begin(), g_fonts.end(),
                                          [](const FontSlot& f) { return f.live && !f.internal; }));
}

int textRenderCount() { return g_renderCount; }

}  // namespace kit::detail

namespace kit {

int createFont(const char* faceName, int size, int thickness, int type, int, int, int, int) {
    return detail::makeFont(faceName, size, thickness, type, false);
}

namespace headless {
std::vector<std::string> untranslatedTexts() { return detail::g_untranslated; }
}  // namespace headless

void setLatinTextFace(const char* faceName) {
    const std::string name = faceName != nullptr ? faceName : "";
    if (name == detail::g_latinName) return;
    detail::g_latinName = name;
    detail::g_latinFace = detail::ResolvedFont{};
    detail::g_latinLooked = name.empty();
    // Every cached string was set and measured in the faces of before.
    detail::g_cache.clear();
}

void deleteFont(int font) {
    detail::FontSlot* slot = detail::fontSlot(font);
    if (slot != nullptr && !slot->internal) detail::freeFont(font);
}

void freeFont(int font) {
    if (font != -1) deleteFont(font);
}

int drawText(int x, int y, const char* text, Colour colour, Colour) {
    if (text == nullptr) return 0;
    return detail::drawBytes(x, y, text, colour, detail::defaultFont());
}

int drawTextFormatted(int x, int y, Colour colour, const char* format, ...) {
    char buffer[detail::kFormatBufferSize];
    va_list args;
    va_start(args, format);
    std::string_view text = detail::formatInto(buffer, format, args);
    va_end(args);
    return detail::drawBytes(x, y, text, colour, detail::defaultFont());
}

int drawTextWithFont(int x, int y, const char* text, Colour colour, int font, Colour, int) {
    if (text == nullptr) return detail::fontSlot(font) != nullptr ? 0 : -1;
    return detail::drawBytes(x, y, text, colour, font);
}

int drawTextFormattedWithFont(int x, int y, Colour colour, int font, const char* format, ...) {
    char buffer[detail::kFormatBufferSize];
    va_list args;
    va_start(args, format);
    std::string_view text = detail::formatInto(buffer, format, args);
    va_end(args);
    return detail::drawBytes(x, y, text, colour, font);
}

int drawShiftJisTextWithFont(int x, int y, const char* text, Colour colour, int font) {
    if (text == nullptr) return detail::fontSlot(font) != nullptr ? 0 : -1;
    return detail::drawBytes(x, y, text, colour, font, detail::TextEncoding::ShiftJis);
}

int shiftJisTextWidthWithFont(int font, const char* text) {
    if (text == nullptr) return detail::fontSlot(font) != nullptr ? 0 : -1;
    return detail::widthOf(font, text, detail::TextEncoding::ShiftJis);
}

int textWidth(const char* text, int byteLength, int) {
    if (text == nullptr) return 0;
    std::size_t whole = std::strlen(text);
    std::size_t length = byteLength < 0 ? whole : std::min(whole, static_cast<std::size_t>(byteLength));
    // A count that ends inside a UTF-8 character measures up to that character.
    for (int back = 0; back < 3 && length > 0 && length < whole &&
                       (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80;
         ++back) {
        --length;
    }
    return detail::widthOf(detail::defaultFont(), {text, length});
}

int textLineHeight(int font) {
    const detail::FontSlot* slot = detail::fontSlot(font == -1 ? detail::defaultFont() : font);
    if (slot == nullptr) return -1;
    // A glyph added from the lightly hinted face is as tall as that face's line.
    const int light = slot->light != nullptr ? TTF_FontHeight(slot->light) : 0;
    return std::max(TTF_FontHeight(slot->ttf), light);
}

int textWidthFormattedWithFont(int font, const char* format, ...) {
    char buffer[detail::kFormatBufferSize];
    va_list args;
    va_start(args, format);
    std::string_view text = detail::formatInto(buffer, format, args);
    va_end(args);
    return detail::widthOf(font, text);
}

}  // namespace kit
