// Every glyph the game can draw shows all of its ink: each character of the game's own texts
// (read from the sources) and of the name grid, alone, at the sizes and in the type the game uses,
// drawn through the kit, lights as many pixels as the face's own rendering of it has. A glyph that
// full hinting thins away to nothing (the low line) must show its lightly hinted form instead.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "modes/game_over.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "platform/text/font_resolver.h"
#include "platform/text/shift_jis.h"

namespace {

constexpr char kFace[] = "ＭＳ ゴシック";

// Code points of the UTF-8 text.
std::set<char32_t> codePoints(const std::string& text) {
    std::set<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
        out.insert(cp);
        i += extra + 1;
    }
    return out;
}

// Every character the game can draw: printable ASCII, whatever else its sources hold, and the
// name grid as Shift-JIS.
std::set<char32_t> gameCharacters() {
    std::set<char32_t> all;
    for (char32_t c = 0x21; c < 0x7F; ++c) all.insert(c);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(RUNEPO_SOURCE_DIR "/src")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        if (!kit::detail::isValidUtf8(text)) continue;
        for (char32_t c : codePoints(text))
            if (c >= 0x80) all.insert(c);
    }
    std::string grid;
    kit::detail::convertShiftJis(std::string_view(kNameGrid.data(), kNameGrid.size()), grid);
    for (char32_t c : codePoints(grid))
        if (c > 0x20) all.insert(c);
    return all;
}

std::string utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

// Pixels of the face's own anti-aliased rendering of `c` with these load flags that show on black:
// the screen's blend turns the faintest coverage (1 of 255) into black.
int inkOf(FT_Face face, char32_t c, FT_Int32 flags) {
    if (FT_Load_Char(face, c, flags) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return 0;
    const FT_Bitmap& b = face->glyph->bitmap;
    int ink = 0;
    for (unsigned row = 0; row < b.rows; ++row) {
        for (unsigned col = 0; col < b.width; ++col) ink += b.buffer[row * b.pitch + col] >= 2;
    }
    return ink;
}

TEST(GlyphInk, EveryGameGlyphDrawsAllOfItsInkAtEveryGameSize) {
    const kit::detail::ResolvedFont file = kit::detail::resolveFont(kFace);
    ASSERT_FALSE(file.path.empty());
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, file.path.c_str(), file.faceIndex, &face), 0);

    kit::headless::enable();
    ASSERT_EQ(kit::initialiseKit(), 0);
    const std::set<char32_t> characters = gameCharacters();
    EXPECT_TRUE(characters.count(U'_') && characters.count(U'ｱ') && characters.count(U'連'));
    int checked = 0, failures = 0;
    for (int size : {16, 20}) {  // the game's fonts: anti-aliased, 16 and 20 pixels
        ASSERT_EQ(FT_Set_Char_Size(face, 0, size * 64, 0, 0), 0);
        ASSERT_EQ(face->size->metrics.height >> 6, size) << "the kit fits the face to the pixel size";
        const int font = kit::createFont(kFace, size, 0, 18);
        ASSERT_GE(font, 0);
        for (char32_t c : characters) {
            if (FT_Get_Char_Index(face, c) == 0) continue;  // not in the face
            int expected = inkOf(face, c, FT_LOAD_DEFAULT);
            if (expected == 0) expected = inkOf(face, c, FT_LOAD_TARGET_LIGHT);
            kit::clearScreen(nullptr);
            kit::drawTextWithFont(100, 100, utf8Of(c).c_str(), 0xFFFFFF, font);
            kit::flipScreen();
            int drawn = 0;
            for (std::uint32_t p : kit::headless::presentedFrame()) drawn += (p & 0xFFFFFF) != 0;
            ++checked;
            if (drawn != expected && ++failures <= 20)
                ADD_FAILURE() << "U+" << std::hex << std::uppercase << std::uint32_t(c) << std::dec << " at "
                              << size << " px: " << drawn << " of " << expected << " pixels of ink drawn";
        }
        kit::deleteFont(font);
    }
    EXPECT_EQ(failures, 0) << "of " << checked;
    EXPECT_GT(checked, 400);
    kit::shutdownKit();
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

}  // namespace
