// The kit's text: face resolution, Shift-JIS names, the rendered-string cache, and drawing and
// measuring text on the headless screen.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/detail.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "platform/text/font_resolver.h"
#include "platform/text/shift_jis.h"
#include "platform/text/text_cache.h"

namespace {
// Counts what goes through operator new, including std::string and std::vector growth. Memory that
// C code takes straight from malloc is not counted.
long g_allocations = 0;  // C++ allocations so far, to show the steady draw path makes none
}  // namespace

// Replaces the global operator new for the whole program; the default array form forwards here
// too. A size of 0 is raised to 1 because malloc(0) may return null, which would otherwise be
// thrown as bad_alloc.
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
// Replaced together with operator new: memory that came from malloc has to go back through free.
void operator delete(void* p) noexcept { std::free(p); }
// The sized form, which compilers may call from C++14 on. free needs no size, so it is ignored.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr char kFace[] = "ＭＳ ゴシック";

TEST(FontResolution, GameFaceResolvesToAFaceWithJapaneseGlyphs) {
    kit::detail::ResolvedFont font = kit::detail::resolveFont(kFace);
    ASSERT_FALSE(font.path.empty());
    EXPECT_TRUE(font.coversJapanese) << font.path;

    // The kit is not started in this test, so SDL_ttf is initialised and shut down here.
    ASSERT_EQ(TTF_Init(), 0);
    // faceIndex picks one face out of a file that may hold several, so the path alone would not
    // identify the font.
    TTF_Font* ttf = TTF_OpenFontIndex(font.path.c_str(), 20, font.faceIndex);
    ASSERT_NE(ttf, nullptr) << font.path;
    // One character per script the texts draw on: hiragana あ, katakana ゲ, kanji 漢, half-width ｱ
    // and full-width Ａ.
    for (Uint32 c : {0x3042u, 0x30B2u, 0x6F22u, 0xFF71u, 0xFF21u}) {
        EXPECT_NE(TTF_GlyphIsProvided32(ttf, c), 0) << std::hex << c;
    }
    // The font has to be closed while SDL_ttf is still initialised.
    TTF_CloseFont(ttf);
    TTF_Quit();
}

TEST(ShiftJis, ConvertsSingleByteNames) {
    struct Case {
        std::string sjis, utf8;
    };
    // Bytes 0xA1 to 0xDF are half-width katakana and map to U+FF61 onwards: 0xB1 is 0x10 past
    // 0xA1, so it becomes U+FF71, ｱ. 0x5C stays a backslash, and a byte that yields no character
    // becomes one question mark.
    const Case cases[] = {
        {"\xB1\xB2\xB3", "ｱｲｳ"}, {"ABC 12", "ABC 12"}, {"\xDE\xDF\xA1\xA5", "ﾞﾟ｡･"},
        {"A\x5C\xB6", "A\\ｶ"},   {"\x80Z", "?Z"},  // no character
        {"Z\x81", "Z?"},                           // a double-byte lead with nothing after it
        {"\x82\xA0", "あ"},                        // a double-byte character still converts
    };
    for (const Case& c : cases) {
        char out[64];
        int n = kit::shiftJisToUtf8(c.sjis.c_str(), out, sizeof out);
        EXPECT_EQ(std::string(out), c.utf8) << c.sjis;
        // The return value is the number of UTF-8 bytes written, without the terminator.
        EXPECT_EQ(n, static_cast<int>(c.utf8.size()));
    }
}

TEST(ShiftJis, TruncatesWholeCharactersAndAlwaysTerminates) {
    char out[8];
    // Filled with a non-zero byte so that a missing terminator cannot pass for one left in the
    // buffer.
    std::fill(std::begin(out), std::end(out), 'x');
    // Three kana take 9 bytes; 7 bytes of room hold two of them.
    EXPECT_EQ(kit::shiftJisToUtf8("\xB1\xB2\xB3", out, 8), 6);
    EXPECT_STREQ(out, "ｱｲ");
    // Room for 3 leaves 2 bytes beside the terminator, one too few for a kana, so nothing of it is
    // written.
    EXPECT_EQ(kit::shiftJisToUtf8("\xB1", out, 3), 0);
    EXPECT_STREQ(out, "");
    // A buffer of one byte holds the terminator alone.
    EXPECT_EQ(kit::shiftJisToUtf8("AB", out, 1), 0);
    EXPECT_STREQ(out, "");
    // A null source counts as empty text, while a null destination below simply gives 0.
    EXPECT_EQ(kit::shiftJisToUtf8(nullptr, out, 8), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(kit::shiftJisToUtf8("AB", nullptr, 8), 0);
}

TEST(ShiftJis, TellsUtf8FromShiftJis) {
    struct Case {
        const char* bytes;
        bool utf8;
    };
    // The empty string counts as valid, and so does a four-byte sequence. 0xB1 fails because it is
    // a continuation byte with no lead before it.
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"ブロックを３個", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xB1\xB2\xB3", false},
        {"\xC0\x80", false},          // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xE3\x81", false},          // cut short
    };
    for (const Case& c : cases) EXPECT_EQ(kit::detail::isValidUtf8(c.bytes), c.utf8) << c.bytes;
}

TEST(TextCache, EvictsTheLeastRecentlyUsedString) {
    using kit::detail::TextCache;
    using kit::detail::TextEncoding;
    TextCache cache;
    auto key = [](int i) { return std::string("s").append(std::to_string(i)); };
    // insert returns the entry for the caller to fill in. The hash is passed separately and must
    // be made from the same font, encoding and text as the key.
    auto add = [&](int font, const std::string& s) {
        cache.insert(font, TextEncoding::Utf8, s, TextCache::hashKey(font, TextEncoding::Utf8, s)).width =
            static_cast<int>(s.size());
    };
    // A successful find also marks the entry as just used, so calling this changes which string is
    // evicted next.
    auto has = [&](int font, const std::string& s, TextEncoding encoding = TextEncoding::Utf8) {
        return cache.find(font, encoding, s, TextCache::hashKey(font, encoding, s)) != nullptr;
    };
    // Fills the cache exactly, without evicting anything; s0 is the oldest entry afterwards.
    for (int i = 0; i < TextCache::kCapacity; ++i) add(1, key(i));
    EXPECT_EQ(cache.size(), TextCache::kCapacity);
    EXPECT_TRUE(has(1, key(0)));                           // now the newest; s1 is the oldest
    EXPECT_FALSE(has(2, key(0)));                          // the font is part of the key
    EXPECT_FALSE(has(1, key(0), TextEncoding::ShiftJis));  // and so is the encoding
    // One string over capacity, so one entry must go. The lookup of s0 above saved it, which
    // leaves s1 as the victim and s2 untouched.
    add(1, "new");
    EXPECT_EQ(cache.size(), TextCache::kCapacity);
    EXPECT_TRUE(has(1, key(0)));
    EXPECT_FALSE(has(1, key(1)));
    EXPECT_TRUE(has(1, key(2)));
    EXPECT_TRUE(has(1, "new"));
}

TEST(TextCache, FlushingAFontDropsOnlyItsStrings) {
    using kit::detail::TextCache;
    constexpr auto kUtf8 = kit::detail::TextEncoding::Utf8;
    TextCache cache;
    for (int font : {3, 4}) {
        for (const char* s : {"a", "b", "c"})
            cache.insert(font, kUtf8, s, TextCache::hashKey(font, kUtf8, s));
    }
    // Both fonts hold the same three strings, so a flush that matched on text alone would leave
    // fewer than 3 entries.
    cache.flushFont(3);
    EXPECT_EQ(cache.size(), 3);
    EXPECT_EQ(cache.find(3, kUtf8, "b", TextCache::hashKey(3, kUtf8, "b")), nullptr);
    EXPECT_NE(cache.find(4, kUtf8, "b", TextCache::hashKey(4, kUtf8, "b")), nullptr);
    // The freed entries serve new strings up to the full capacity.
    for (int i = 0; i < TextCache::kCapacity - 3; ++i) {
        const std::string s = std::string("x").append(std::to_string(i));
        cache.insert(5, kUtf8, s, TextCache::hashKey(5, kUtf8, s));
    }
    EXPECT_EQ(cache.size(), TextCache::kCapacity);
    // The 3 kept entries plus kCapacity - 3 new ones fill the cache exactly. If the flushed
    // entries were not reused, the older strings of font 4 would be evicted first.
    EXPECT_NE(cache.find(4, kUtf8, "c", TextCache::hashKey(4, kUtf8, "c")), nullptr);
    cache.clear();
    EXPECT_EQ(cache.size(), 0);
}

// The headless kit with the game's default font settings and a black screen.
class KitText : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override {
        kit::headless::enable();
        ASSERT_EQ(kit::initialiseKit(), 0);
        // Several expected widths rest on this size: a full-width letter is 20 pixels wide.
        kit::setDefaultFontSize(20);
        kit::setDefaultFontThickness(0);
        kit::setDefaultFontType(18);
    }
    void TearDown() override { kit::shutdownKit(); }

    // Presents the frame and returns it.
    const std::vector<std::uint32_t>& present() {
        // The flip comes first so that the returned frame holds what was just drawn.
        kit::flipScreen();
        return kit::headless::presentedFrame();
    }
    void clear() { kit::clearScreen(nullptr); }

    // Rows are stored one after another, so (10, 2) is element 2 * 640 + 10 = 1290. The top byte
    // is masked off, leaving only the colour to compare.
    static std::uint32_t at(const std::vector<std::uint32_t>& frame, int x, int y) {
        return frame[static_cast<std::size_t>(y) * kWidth + x] & 0xFFFFFF;
    }
    // Lit pixels inside and outside the box [x0, x1) x [y0, y1).
    static std::pair<int, int> litInsideOutside(const std::vector<std::uint32_t>& frame, int x0, int y0,
                                                int x1, int y1) {
        // Any colour but black counts as lit, so the frame must have been cleared to black before
        // drawing. With an empty box, every lit pixel counts as outside.
        int inside = 0, outside = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (at(frame, x, y) == 0) continue;
                (x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : outside)++;
            }
        }
        return {inside, outside};
    }
    // The brightest value of each channel in the frame.
    static std::uint32_t brightest(const std::vector<std::uint32_t>& frame) {
        // Each channel's maximum is taken on its own, so the result may combine several pixels. It
        // equals the drawn colour only when a single colour is on a black screen.
        std::uint32_t r = 0, g = 0, b = 0;
        for (std::uint32_t p : frame) {
            r = std::max(r, (p >> 16) & 255);
            g = std::max(g, (p >> 8) & 255);
            b = std::max(b, p & 255);
        }
        return (r << 16) | (g << 8) | b;
    }

    static constexpr int kWidth = 640, kHeight = 480;
};

TEST_F(KitText, WidthsGrowWithTheTextAndMatchFormatting) {
    // The second argument counts bytes, not characters; a full-width letter takes 3 in UTF-8.
    int one = kit::textWidth("Ａ", 3);
    EXPECT_GT(one, 0);
    EXPECT_EQ(kit::textWidth("ＡＢ", 6), 2 * one);  // full-width letters are one em each
    EXPECT_EQ(one, 20);
    EXPECT_LT(kit::textWidth("ab", 2), kit::textWidth("abc", 3));
    EXPECT_EQ(kit::textWidth("ＡＢ", 3), one);  // only the counted bytes
    // Four bytes are one whole letter and the first byte of the next.
    EXPECT_EQ(kit::textWidth("ＡＢ", 4), one);  // a cut character is not measured
    EXPECT_EQ(kit::textWidth("", 0), 0);

    // Same face settings as the fixture's defaults, so widths from this font and the default font
    // can be compared.
    int font = kit::createFont(kFace, 20, 0, 18);
    ASSERT_GE(font, 0);
    EXPECT_EQ(kit::textWidthFormattedWithFont(font, "%d連鎖 %s", 12, "ＯＫ"),
              kit::textWidth("12連鎖 ＯＫ", static_cast<int>(std::strlen("12連鎖 ＯＫ"))));
    // An invalid font gives -1, which keeps it apart from the 0 of an empty string.
    EXPECT_EQ(kit::textWidthFormattedWithFont(-1, "x"), -1);
    kit::deleteFont(font);
}

TEST_F(KitText, DefaultFontFollowsTheDefaultSize) {
    EXPECT_EQ(kit::textWidth("ＡＢ", 6), 40);
    // The new size applies to the next measurement without restarting the kit: two letters of 12
    // pixels make 24.
    kit::setDefaultFontSize(12);
    EXPECT_EQ(kit::textWidth("ＡＢ", 6), 24);
    EXPECT_EQ(kit::detail::liveFontCount(), 0);  // the default font is not the game's handle
}

TEST_F(KitText, DrawnTextLandsInsideItsBox) {
    struct Case {
        int x, y, size, type;
        const char* text;
    };
    const Case cases[] = {
        {100, 50, 20, 18, "ブロックを３個"},
        {7, 300, 16, 0, "SCORE 0123"},  // solid
        {400, 200, 32, 18, "連鎖"},
    };
    for (const Case& c : cases) {
        int font = kit::createFont(kFace, c.size, 0, c.type);
        ASSERT_GE(font, 0);
        int width = kit::textWidthFormattedWithFont(font, "%s", c.text);
        clear();
        EXPECT_EQ(kit::drawTextWithFont(c.x, c.y, c.text, kit::makeColor(255, 255, 255), font), 0);
        // The box is as wide as the measured text and one row taller than the font size: size 20
        // at y 50 allows rows 50 to 70.
        auto [inside, outside] = litInsideOutside(present(), c.x, c.y, c.x + width, c.y + c.size + 1);
        // Without this check, a draw that left the screen blank would pass the outside test below.
        EXPECT_GT(inside, c.size) << c.text;
        EXPECT_EQ(outside, 0) << c.text;
        kit::deleteFont(font);
    }
    clear();
    kit::drawText(10, 10, "ＡＢＣ", kit::makeColor(255, 255, 255));
    // Three full-width letters of 20 pixels starting at x 10 end at 70; the bottom edge is 10 + 20
    // + 1.
    auto [inside, outside] = litInsideOutside(present(), 10, 10, 70, 31);
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

TEST_F(KitText, ColourAndBrightnessModulateTheGlyphs) {
    // Solid glyphs are fully covered pixels, so the brightest pixel is the drawn colour.
    int font = kit::createFont(kFace, 24, 0, 0);
    ASSERT_GE(font, 0);
    clear();
    kit::drawTextWithFont(20, 20, "■", kit::makeColor(200, 100, 50), font);
    // 200, 100 and 50 are 0xC8, 0x64 and 0x32.
    EXPECT_EQ(brightest(present()), 0xC86432u);

    clear();
    // Brightness scales each channel by its value over 255: red becomes 200 * 128 / 255, about
    // 100, green stays at 100 and blue drops to 0.
    kit::setBrightness(128, 255, 0);
    kit::drawTextWithFont(20, 20, "■", kit::makeColor(200, 100, 50), font);
    std::uint32_t lit = brightest(present());
    // Put back before the next draw, which expects only the blend mode to change the colour.
    kit::setBrightness(255, 255, 255);
    EXPECT_NEAR(static_cast<int>(lit >> 16), 100, 1);
    EXPECT_EQ((lit >> 8) & 255, 100u);
    EXPECT_EQ(lit & 255, 0u);

    clear();
    // White at 128 of 255 over black comes out near 128; the tolerance of 2 allows for rounding.
    kit::setBlendMode(1, 128);
    kit::drawTextWithFont(20, 20, "■", kit::makeColor(255, 255, 255), font);
    lit = brightest(present());
    kit::setBlendMode(0, 0);
    EXPECT_NEAR(static_cast<int>(lit & 255), 128, 2);
    kit::deleteFont(font);
}

TEST_F(KitText, ShiftJisNameDrawsLikeItsUtf8) {
    char utf8[32];
    ASSERT_EQ(kit::shiftJisToUtf8("\xB1\xB2\xB3", utf8, sizeof utf8), 9);
    EXPECT_STREQ(utf8, "ｱｲｳ");

    int font = kit::createFont(kFace, 20, 0, 18);
    ASSERT_GE(font, 0);
    clear();
    // The literal is split because a hex escape takes in every hex digit that follows, so A and B
    // would become part of \xB3.
    kit::drawShiftJisTextWithFont(50, 60,
                                  "\xB1\xB2\xB3"
                                  "AB",
                                  kit::makeColor(255, 255, 255), font);
    // A copy, so the comparison does not depend on whether the next present() reuses the frame
    // behind the returned reference.
    std::vector<std::uint32_t> fromShiftJis = present();
    clear();
    kit::drawTextWithFont(50, 60, "ｱｲｳAB", kit::makeColor(255, 255, 255), font);
    const std::vector<std::uint32_t>& fromUtf8 = present();
    EXPECT_TRUE(fromShiftJis == fromUtf8);
    // Two blank frames would also be equal, so the text must have left pixels.
    EXPECT_GT(litInsideOutside(fromUtf8, 0, 0, kWidth, kHeight).first, 20);
    EXPECT_EQ(kit::shiftJisTextWidthWithFont(font,
                                             "\xB1\xB2\xB3"
                                             "AB"),
              kit::textWidthFormattedWithFont(font, "ｱｲｳAB"));
    EXPECT_EQ(kit::drawShiftJisTextWithFont(0, 0, "A", 0xFFFFFF, -1), -1);
    EXPECT_EQ(kit::shiftJisTextWidthWithFont(-1, "A"), -1);
    kit::deleteFont(font);
}

// The game's own texts are UTF-8 and nothing else: bytes that are no UTF-8 show the replacement
// character, never a Shift-JIS reading; and a name that happens to be well-formed UTF-8 is still
// Shift-JIS when drawn as a name.
TEST_F(KitText, EncodingComesFromTheCallerNotFromTheBytes) {
    int font = kit::createFont(kFace, 16, 0, 18);
    ASSERT_GE(font, 0);
    // The deduced return type drops the reference, so each shot is its own copy of the frame and
    // can be kept for later comparisons.
    auto shot = [&](auto draw) {
        clear();
        draw();
        return present();
    };
    const auto invalid = shot([&] { kit::drawTextWithFont(10, 10, "A\xB1Z", 0xFFFFFF, font); });
    // EF BF BD is U+FFFD, the replacement character. The lone 0xB1 must draw exactly like it, and
    // the A and Z around it must survive.
    EXPECT_TRUE(invalid == shot([&] { kit::drawTextWithFont(10, 10, "A\xEF\xBF\xBDZ", 0xFFFFFF, font); }));
    EXPECT_FALSE(invalid == shot([&] { kit::drawShiftJisTextWithFont(10, 10, "A\xB1Z", 0xFFFFFF, font); }));

    // 0xD5 0xB7 is U+0577 in UTF-8 and "ﾕｷ" in Shift-JIS.
    const auto name = shot([&] { kit::drawShiftJisTextWithFont(10, 10, "\xD5\xB7", 0xFFFFFF, font); });
    // Counting from 0xA1 as U+FF61, 0xD5 gives U+FF95 and 0xB7 gives U+FF77.
    EXPECT_TRUE(name == shot([&] { kit::drawTextWithFont(10, 10, "ﾕｷ", 0xFFFFFF, font); }));
    EXPECT_FALSE(name == shot([&] { kit::drawTextWithFont(10, 10, "\xD5\xB7", 0xFFFFFF, font); }));
    EXPECT_EQ(kit::shiftJisTextWidthWithFont(font, "\xD5\xB7"), kit::textWidthFormattedWithFont(font, "ﾕｷ"));
    kit::deleteFont(font);
}

TEST_F(KitText, InvalidOrDeletedFontDrawsNothing) {
    int font = kit::createFont(kFace, 20, 0, 18);
    ASSERT_GE(font, 0);
    EXPECT_EQ(kit::detail::liveFontCount(), 1);
    kit::deleteFont(font);
    kit::deleteFont(font);  // twice is harmless
    kit::deleteFont(-1);
    kit::deleteFont(9999);
    EXPECT_EQ(kit::detail::liveFontCount(), 0);

    clear();
    // A negative handle, a deleted one and one that was never created must all be refused.
    for (int handle : {-1, font, 9999}) {
        EXPECT_EQ(kit::drawTextWithFont(10, 10, "漢字", kit::makeColor(255, 255, 255), handle), -1);
        // The formatted variant takes the colour and font before the format string, since the
        // arguments to format come last.
        EXPECT_EQ(kit::drawTextFormattedWithFont(10, 10, 0xFFFFFF, handle, "%d", 5), -1);
    }
    // The empty box makes every lit pixel count as outside, so 0 means the screen stayed black.
    EXPECT_EQ(litInsideOutside(present(), 0, 0, 0, 0).second, 0);

    // The freed handle is handed out again.
    EXPECT_EQ(kit::createFont(kFace, 16, 7, 0), font);
    EXPECT_EQ(kit::detail::liveFontCount(), 1);
    { kit::OwnedFont owned(font); }
    // The OwnedFont above took over the handle and deleted the font when its scope ended.
    EXPECT_EQ(kit::detail::liveFontCount(), 0);
}

TEST_F(KitText, SteadyScreenRendersGlyphsOnce) {
    int font = kit::createFont(kFace, 20, 0, 18);
    // Only the difference is compared, so renders made before this point do not matter.
    int before = kit::detail::textRenderCount();
    for (int frame = 0; frame < 100; ++frame) {
        clear();
        kit::drawText(0, 0, "スコア", 0xFFFFFF);
        kit::drawTextWithFont(0, 40, "スコア", 0xFFFF00, font);
        kit::drawTextFormatted(0, 80, 0xFFFFFF, "%06d", 1234);
        kit::drawShiftJisTextWithFont(0, 120, "\xB1\xB2\xB3", 0x00FFFF, font);
        // Measures the same string in the same default font as the first draw, so it needs no
        // render of its own.
        kit::textWidth("スコア", 9);
        kit::drawText(0, 160, "", 0xFFFFFF);
        present();
    }
    // Four distinct strings are rendered in the first frame: スコア once per font, 001234 and the
    // Shift-JIS kana. The empty string adds none, and the other 99 frames reuse the cached ones.
    EXPECT_EQ(kit::detail::textRenderCount() - before, 4);
    kit::deleteFont(font);
}

TEST_F(KitText, CachedDrawsAndWidthsDoNotAllocate) {
    int font = kit::createFont(kFace, 20, 0, 18);
    auto drawAll = [&] {
        kit::drawText(0, 0, "ブロックを３個", 0xFFFFFF);
        kit::drawTextWithFont(0, 40, "連鎖", 0xFF0000, font);
        kit::drawTextFormatted(0, 80, 0xFFFFFF, "%06d", 1234);
        kit::drawShiftJisTextWithFont(0, 120, "\xB1\xB2\xB3", 0x00FFFF, font);
        // 21 is the byte length of the seven-character string, at 3 bytes each.
        return kit::textWidth("ブロックを３個", 21) + kit::textWidthFormattedWithFont(font, "%d", 5) +
               kit::shiftJisTextWidthWithFont(font, "\xB1\xB2");
    };
    // The first pass may allocate while it renders and caches the strings, so it runs before the
    // count is taken.
    drawAll();
    long before = g_allocations;
    for (int i = 0; i < 10; ++i) drawAll();
    // Even the formatted and Shift-JIS calls must add nothing here, so formatting and conversion
    // may not build heap strings on each call.
    EXPECT_EQ(g_allocations, before);
    kit::deleteFont(font);
}

// A plain TEST, because the fixture would start and stop the kit once around the body, while here
// each round does it.
TEST(KitTextLifecycle, SurvivesRepeatedStartAndShutdown) {
    for (int round = 0; round < 3; ++round) {
        kit::headless::enable();
        ASSERT_EQ(kit::initialiseKit(), 0);
        int font = kit::createFont(kFace, 20, 0, 18);
        EXPECT_GE(font, 0);
        EXPECT_EQ(kit::drawTextWithFont(0, 0, "再開", 0xFFFFFF, font), 0);
        EXPECT_GT(kit::textWidth("再開", 6), 0);
        // The font is left undeleted on purpose: shutdown has to release it, or the live count
        // would carry over into the next round.
        kit::shutdownKit();
        EXPECT_EQ(kit::detail::liveFontCount(), 0);
    }
}

}  // namespace
