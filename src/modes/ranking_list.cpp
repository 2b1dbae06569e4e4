/*
 * Draws one list of the high-score table, its title or its ten places, straight from the tables on
 * each call. The row layout is shared, while the meaning of a place's `extra` value depends on the
 * list: a play time, a chain or a number of wins. Nothing is kept between calls, so a caller
 * blinks a place by varying `hiddenPlace`.
 */
#include "modes/ranking_list.h"

#include "data/hiscore_table.h"
#include "data/language.h"
#include "ui/shadowed_text.h"
#include "ui/value_text.h"

namespace {
constexpr kit::Colour kCyan = 0x7FFFFF, kTitleShadow = 0x7F0000;
constexpr const char* kListTitles[3] = {"エンドレスプレイ", "３分スコアアタック", "勝ち抜きサバイバル"};
constexpr int kNameX = 365, kFirstY = 93, kPitch = 40;
}  // namespace

void drawRankingTitle(int list, int smallFont) {
    ui::drawShadowedText(440, 47, tr(kListTitles[list]), smallFont, ui::kWhite, kTitleShadow);
}

void drawRankingList(int list, int hiddenPlace, int smallFont, int largeFont) {
    for (int k = 0; k < 10; ++k) {
        // Places count from 1 and k from 0, so a `hiddenPlace` of 0 matches no row.
        if (k + 1 == hiddenPlace) continue;
        const int y = kFirstY + kPitch * k;
        const int primary = hiScoreTable.scores[list][k], extra = hiScoreTable.extras[list][k];
        switch (list) {
            case 0:
                ui::drawRightAligned(625, y - 3, primary, kRankingNumberColour, largeFont);
                ui::drawPlayTime(478, y, extra, kCyan, smallFont);
                break;
            case 1:
                ui::drawRightAligned(625, y - 3, primary, kRankingNumberColour, largeFont);
                // Pads the chain to two digits: 7 becomes 07, 12 stays 12.
                kit::drawTextFormattedWithFont(484, y, kCyan, smallFont, extra < 10 ? "0%d" : "%d", extra);
                kit::drawTextWithFont(505, y, tr("連鎖"), ui::kWhite, smallFont);
                break;
            default:
                // Survival keeps its wins among the extras and its score among the scores.
                ui::drawRightAligned(519, y - 3, extra, kRankingNumberColour, largeFont);
                kit::drawTextWithFont(521, y, tr("勝"), ui::kWhite, smallFont);
                ui::drawRightAligned(627, y, primary, kRankingNumberColour, smallFont);
                break;
        }
        kit::drawShiftJisTextWithFont(kNameX, y, hiScoreTable.names[list][k], ui::kWhite, smallFont);
    }
}
