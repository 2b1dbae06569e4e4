// Ranking names are single-byte Shift-JIS wherever they are drawn: every character of the name
// grid, alone and next to any other, shows the same glyphs in a name as on the grid, and the
// ranking list and the name box draw their names that way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "data/resource_handles.h"
#include "field/field_rules.h"
#include "modes/game_over.h"
#include "modes/ranking_list.h"
#include "platform/kit.h"
#include "support/screen_test.h"
#include "ui/shadowed_text.h"

namespace {

constexpr int kWidth = 640, kHalf = 240;

class RankingNameText : public ScreenTest {
protected:
    const std::vector<std::uint32_t>& present() {
        kit::flipScreen();
        return kit::headless::presentedFrame();
    }
    // The pixels of the box [x, x + w) x [y, y + h) of the presented frame.
    static std::vector<std::uint32_t> cut(const std::vector<std::uint32_t>& frame, int x, int y, int w,
                                          int h) {
        std::vector<std::uint32_t> out;
        for (int row = y; row < y + h; ++row) {
            for (int col = x; col < x + w; ++col)
                out.push_back(frame[std::size_t(row) * kWidth + col] & 0xFFFFFF);
        }
        return out;
    }
};

// Each pair is drawn as a name in the upper half of the frame and as its two grid cells, one after
// the other, at the same place in the lower half; the halves must match pixel for pixel.
TEST_F(RankingNameText, EveryGridCharacterDrawsTheSameAloneAndInEveryPair) {
    for (int size : {16, 20}) {
        SCOPED_TRACE(size);
        kit::OwnedFont font = makeGothicFont(size);
        ASSERT_TRUE(font);
        constexpr int kPitchX = 48, kPitchY = 24, kColumns = kWidth / kPitchX, kRows = kHalf / kPitchY;
        int pair = 0, mismatches = 0;
        const int pairs = kNameGridCells * kNameGridCells;
        while (pair < pairs) {
            kit::clearScreen(nullptr);
            const int first = pair;
            for (int slot = 0; slot < kColumns * kRows && pair < pairs; ++slot, ++pair) {
                const char a = kNameGrid[pair / kNameGridCells], b = kNameGrid[pair % kNameGridCells];
                const int x = slot % kColumns * kPitchX, y = slot / kColumns * kPitchY;
                const char name[3] = {a, b, '\0'}, left[2] = {a, '\0'}, right[2] = {b, '\0'};
                kit::drawShiftJisTextWithFont(x, y, name, ui::kWhite, font.get());
                kit::drawShiftJisTextWithFont(x, kHalf + y, left, ui::kWhite, font.get());
                kit::drawShiftJisTextWithFont(x + kit::shiftJisTextWidthWithFont(font.get(), left), kHalf + y,
                                              right, ui::kWhite, font.get());
            }
            const std::vector<std::uint32_t>& frame = present();
            if (cut(frame, 0, 0, kWidth, kHalf) == cut(frame, 0, kHalf, kWidth, kHalf)) continue;
            // Name the pairs that differ.
            for (int p = first; p < pair; ++p) {
                const int slot = p - first, x = slot % kColumns * kPitchX, y = slot / kColumns * kPitchY;
                if (cut(frame, x, y, kPitchX, kPitchY) == cut(frame, x, kHalf + y, kPitchX, kPitchY))
                    continue;
                if (++mismatches <= 10)
                    ADD_FAILURE() << "cells " << p / kNameGridCells << " and " << p % kNameGridCells;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// The ranking list (game over and records) and the name box of the game-over screen draw the
// stored bytes as Shift-JIS: "ﾕｷ" and "ﾐｶ" are also well-formed UTF-8 and must not be read so.
TEST_F(RankingNameText, RankingListAndNameBoxDrawNamesAsShiftJis) {
    const char* const names[] = {"\xD5\xB7\xC4\xBC      ", "\xD0\xB6_A\x5C\xA5    "};
    kit::OwnedFont small = makeGothicFont(16), large = makeGothicFont(20);
    for (const char* name : names) {
        std::memcpy(hiScoreTable.names[0][0], name, 11);
        kit::clearScreen(nullptr);
        drawRankingList(0, 0, small.get(), large.get());
        const std::vector<std::uint32_t> list = cut(present(), 365, 90, 105, 26);
        kit::clearScreen(nullptr);
        kit::drawShiftJisTextWithFont(365, 93, name, ui::kWhite, small.get());
        EXPECT_TRUE(list == cut(present(), 365, 90, 105, 26)) << "ranking list";
    }

    gameSettings.mode = MODE_ENDLESS;
    gameSettings.resultScore = 100;
    insertResult();
    C_GameOver screen;
    attach(screen, SCENE_GAME_OVER);
    for (const char* name : names) {
        std::memcpy(screen.name, name, 11);
        kit::clearScreen(nullptr);
        screen.draw();
        const std::vector<std::uint32_t> box = cut(present(), 100, 328, 130, 26);
        kit::clearScreen(nullptr);
        kit::drawShiftJisTextWithFont(100, 330, name, 0xFFFF7F, large.get());
        EXPECT_TRUE(box == cut(present(), 100, 328, 130, 26)) << "name box";
    }
}

}  // namespace
