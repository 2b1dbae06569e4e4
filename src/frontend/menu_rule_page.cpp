// The rule settings page of the menu: block pattern, play music, abilities and attack rate, then start.
#include <cstdint>
#include <type_traits>

#include "app/input.h"
#include "data/game_settings.h"
#include "frontend/menu.h"
#include "frontend/menu_layout.h"
#include "frontend/rule_settings.h"
#include "ui/fade.h"
#include "ui/shadowed_text.h"

using namespace menu;

// Input counts only at full brightness. Start and back merely set flags, and the scene or page
// changes below once the fade level is 0.
void C_Menu::rulePageStep() {
    const bool versus = versusMode(gameSettings.mode);
    if (fadeLevel == ui::kFullBrightness) {
        if (pressedA()) {
            switch (list.cursor) {
                case RULE_MUSIC:
                    // Stepping the number leaves the music alone; A on this row is what plays it.
                    music.play(gameSettings.bgmNumber, MenuMusic::Use::RulePreview);
                    list.playConfirm();
                    break;
                case RULE_START:
                    decided = true;
                    list.playConfirm();
                    break;
                case RULE_BACK:
                    // `cancelled` is what separates going back from starting once the fade has
                    // ended, as `decided` is set in both cases.
                    decided = cancelled = true;
                    list.playCancel();
                    break;
                default:  // A on a value goes on to the start item
                    list.cursor = RULE_START;
                    playHeldSound(list.sounds.move, 1);
            }
        }
        // The one-player modes pass over the abilities and attack rows.
        if (list.up(countHeld(ROW_UP, p1UpHeld)) && !versus && list.cursor == RULE_ATTACK)
            list.cursor = RULE_MUSIC;
        // From the music row one step down lands on the abilities row, and from the start row one
        // step up lands on the attack row. Neither is drawn outside the versus modes, so the
        // cursor has to jump over both at once.
        if (list.down(countHeld(ROW_DOWN, p1DownHeld)) && !versus && list.cursor == RULE_ABILITIES)
            list.cursor = RULE_START;
        // The value steps come after the cursor moves, so they act on the row the cursor has just
        // reached.
        if (const int held = countHeld(ROW_RIGHT, p1RightHeld)) stepRuleValue(+1, held);
        if (const int held = countHeld(ROW_LEFT, p1LeftHeld)) stepRuleValue(-1, held);
        if (input->triggered(ROW_B, 1)) {
            list.cursor = RULE_BACK;
            decided = cancelled = true;
            list.playCancel();
        }
    }
    if (fadeLevel != 0 || !decided) return;
    if (!cancelled) {
        *sceneId = SCENE_CHARA_SELECT;
        // Cleared so that another step at fade level 0 does not carry out the same decision again.
        decided = false;
        return;
    }
    // Back to the page that belongs to the current mode. A track played from the music row is then
    // replaced by the menu's own.
    enterPage(versus ? PAGE_VERSUS : PAGE_ONE_PLAYER);
    music.restoreMenuTrack();
}

void C_Menu::stepRuleValue(int delta, int heldFrames) {
    GameSettings& s = gameSettings;
    bool changed = false;
    // Takes the fields by reference with their own types, comparing as int and casting back on the
    // store. The comparison has to come before the store, or no change would ever be seen.
    const auto set = [&changed](auto& value, int next) {
        changed = int(value) != next;
        value = static_cast<std::remove_reference_t<decltype(value)>>(next);
    };
    switch (list.cursor) {
        case RULE_PATTERN: set(s.blockPattern, rules::stepPattern(s.blockPattern, delta, heldFrames)); break;
        case RULE_MUSIC:
            set(s.bgmNumber, rules::stepMusic(s.bgmNumber, delta, heldFrames, music.userTrackLoop));
            break;
        // Follows the held direction every frame without any repeat timing. Only the frame that
        // really flips the value counts as changed, so holding the direction stays silent.
        case RULE_ABILITIES: set(s.abilitiesOn, delta > 0 ? 1 : 0); break;
        case RULE_ATTACK: set(s.attackRate, rules::stepAttackRate(s.attackRate, delta, heldFrames)); break;
        default: break;
    }
    if (changed) playHeldSound(list.sounds.move, 1);
}

void C_Menu::drawRulePage() const {
    const GameSettings& s = gameSettings;
    const bool versus = versusMode(s.mode);
    const int font = largeFont.get();
    // The two versus rows are left out, not moved up: the other pictures keep their index and with
    // it their place.
    for (int k = 0; k < RULE_ITEM_COUNT; ++k)
        if (versus || (k != RULE_ABILITIES && k != RULE_ATTACK)) drawItemPicture(k, kRulePictures[k]);
    drawHeldImage(0, kTextBoardY, pictures[PIC_TEXT_BOARD], 1);

    // Values outside the tables fall back to 0, the random choice, so the name lookups below stay
    // in range.
    const int pattern = s.blockPattern >= 0 && s.blockPattern < rules::kPatternCount ? s.blockPattern : 0;
    const int number = s.bgmNumber >= 0 && s.bgmNumber < kTrackNumberCount ? s.bgmNumber : 0;
    // Only the digits show 99 for no music. The name lookup must go on using `number`, since 99 is
    // not a table index.
    const int shownNumber = number == kNoMusicTrack ? 99 : number;
    switch (list.cursor) {
        case RULE_PATTERN:
            drawDescription("ブロックグラフィックの種類を変えます。", 0);
            ui::drawShadowedFormat(20, 400, font, ui::kWhite, "パターン 0%d：", pattern);
            ui::drawShadowedText(160, 400, rules::kPatternNames[pattern], font);
            break;
        case RULE_MUSIC:
            drawDescription("ＢＧＭを変更します。", 0);
            ui::drawShadowedFormat(20, 400, font, ui::kWhite,
                                   shownNumber < 10 ? "ＢＧＭナンバー 0%d：" : "ＢＧＭナンバー %d：",
                                   shownNumber);
            ui::drawShadowedText(220, 400, rules::kMusicNames[number], font);
            break;
        case RULE_ABILITIES:
            drawDescription("ＯＮにすると各キャラ特有の能力が使えるようになります。", 0);
            drawDescription("ＯＦＦにすると全員の能力が統一されます。", 1);
            break;
        case RULE_ATTACK:
            drawDescription("連鎖して相手を妨害するときの攻撃力を変えます。", 0);
            drawDescription("数字を小さくすると攻撃力が上がります。", 1);
            drawDescription("基準点は１０００点です。", 2);
            break;
        case RULE_START: drawDescription("プレイ開始！", 0); break;
        default: drawDescription(kBackLine, 0); break;
    }

    // The values, always shown.
    ui::drawShadowedText(330, 22, pattern == 0 ? "ランダム" : "パターン", font);
    drawTwoDigits(430, 20, pattern);
    // Pattern 0 is random and has no preview, so the preview table starts with pattern 1: pattern
    // 3 shows blockPreview[2], its colours 28 pixels apart.
    if (pattern >= 1)
        for (int c = 0; c < kPreviewColours; ++c)
            drawHeldImage(480 + 28 * c, 20, blockPreview[pattern - 1][c], 1);
    ui::drawShadowedText(330, 80,
                         number == 0               ? "ランダム"
                         : number == kNoMusicTrack ? "BGMなし"
                                                   : "Ｎｏ．",
                         font);
    drawTwoDigits(430, 78, shownNumber);
    if (!versus) return;
    drawChoice(138, "ＯＦＦ", 330, "ＯＮ", 440, s.abilitiesOn == 0);
    // Points per row: the rate's digits without leading zeros, then a 0.
    int x = 362;
    // Digits are drawn from the lowest at x = 362 leftwards, 16 pixels apart, four at most. A rate
    // of 100 puts 0, 0 and 1 at 362, 346 and 330, and the fixed 0 at 378 makes it read 1000, the
    // base value named in the description.
    for (int rate = s.attackRate; rate > 0 && x >= 314; rate /= 10, x -= 16)
        kit::drawImage(x, 194, digitCells[rate % 10].get(), 1);
    kit::drawImage(378, 194, digitCells[0].get(), 1);
    ui::drawShadowedText(420, 196, "点／１列", font);
}
