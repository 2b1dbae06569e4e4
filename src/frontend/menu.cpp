#include "frontend/menu.h"

#include <cstdint>
#include <type_traits>

#include "app/input.h"
#include "data/game_settings.h"
#include "field/field_rules.h"
#include "frontend/rule_settings.h"
#include "ui/checkerboard.h"
#include "ui/fade.h"
#include "ui/shadowed_text.h"

using namespace menu;

namespace {

constexpr int kScrollPeriod = 128;
constexpr int kBoardColumns = 6, kBoardRows = 6;
constexpr int kItemX = 10, kSelectedItemX = 30, kItemY = 12, kItemPitch = 58;
constexpr int kTextBoardY = 360;
constexpr int kDescriptionX = 20, kDescriptionY = 380, kDescriptionPitch = 20;
constexpr kit::Colour kChosenColour = 0xFFFF00, kChosenShadow = 0x7F7F00;

bool versusMode(int mode) { return mode == MODE_VERSUS || mode == MODE_FREE_COM; }

int listCount(int page) {
    if (page >= PAGE_MAIN && page < kListPageCount) return int(kListPages[page].items.size());
    return page == PAGE_RULES ? RULE_ITEM_COUNT : 1;
}

}  // namespace

C_Menu::C_Menu() : list(1, ui::Ends::Wrap, ui::kQuickRepeat) {
    // Every visit to the menu starts the character choice afresh.
    gameSettings.p1Character = 0;
    gameSettings.p2Character = 1;
}

void C_Menu::load() {
    page = gameSettings.mode != MODE_NONE ? PAGE_RULES : PAGE_MAIN;
    eraseState = -1;
    scrollCounter = 0;
    fadeLevel = 0;

    music.readUserTracks();
    for (int i = 0; i < PIC_COUNT; ++i) {
        const bool vs2pWithoutPad = i == PIC_VS_2P && kit::joypadCount() < 1;
        pictures[i] = makeImage(vs2pWithoutPad ? kVs2pWithoutPadFile : kPictureFiles[i]);
    }
    for (int p = 0; p < kPreviewPatterns; ++p)
        for (int c = 0; c < kPreviewColours; ++c) blockPreview[p][c] = makeImage(kBlockPreviewFiles[p][c]);
    music.loadBank();
    smallFont.reset(kit::createFont("ＭＳ ゴシック", 16, 0, 18, -1, -1, 0, -1));
    largeFont.reset(kit::createFont("ＭＳ ゴシック", 20, 0, 18, -1, -1, 0, -1));
    kit::loadImageCells("Material/CG/InterFace/Num_Y.png", 10, 1, 16, 22, digitCells);
    // Kept compressed in memory like the other looping tracks: decoding it whole would stall the
    // switch of screens.
    kit::setSoundDataMode(2);
    music.menuBgm = makeSound("Material/Snd/BGM/menubgm.ogg");
    kit::setSoundDataMode(0);
    list.sounds.confirm = makeSound("Material/Snd/SE/Rensa1.wav");
    list.sounds.move = makeSound("Material/Snd/SE/Move.wav");
    explosionSound = makeSound("Material/Snd/SE/Explosion.wav");
    list.sounds.cancel = makeSound("Material/Snd/SE/Decision.wav");
    playHeldSound(music.menuBgm, 3);

    list.count = listCount(page);
    list.cursor = 0;
    decided = cancelled = false;
    if (gameSettings.mode == MODE_NONE) gameSettings.abilitiesOn = 1;
    publishFade(0);
}

bool C_Menu::update() {
    scrollCounter = (scrollCounter + 1) % kScrollPeriod;
    if (page >= PAGE_MAIN && page < kListPageCount)
        listPageStep(kListPages[page]);
    else if (page == PAGE_RULES)
        rulePageStep();
    fadeStep();
    if (*sceneId != SCENE_MENU) return true;
    if (!input->held(ROW_UP, 1)) p1UpHeld = 0;
    if (!input->held(ROW_DOWN, 1)) p1DownHeld = 0;
    if (!input->held(ROW_LEFT, 1)) p1LeftHeld = 0;
    if (!input->held(ROW_RIGHT, 1)) p1RightHeld = 0;
    return false;
}

int C_Menu::countHeld(int row, int& counter) const { return input->held(row, 1) ? ++counter : 0; }

void C_Menu::fadeStep() {
    if (decided)
        ui::fadeOut(fadeLevel);
    else
        ui::fadeIn(fadeLevel);
    publishFade(fadeLevel);
}

void C_Menu::enterPage(int next) {
    page = next;
    list.count = listCount(next);
    list.cursor = 0;
    decided = cancelled = false;
}

void C_Menu::carryOut(const Effect& effect) {
    if (effect.mode >= 0) gameSettings.mode = effect.mode;
    if (effect.abilitiesOn >= 0) gameSettings.abilitiesOn = std::uint8_t(effect.abilitiesOn);
    if (effect.attackRate >= 0) gameSettings.attackRate = effect.attackRate;
    if (effect.clearWins) gameSettings.p1Wins = gameSettings.p2Wins = 0;
    if (effect.openOptions) {
        eraseState = -1;
        gameSettings.bgmNumber = 0;
    }
    if (effect.scene != 0) *sceneId = SceneId(effect.scene);
    if (effect.page != 0) enterPage(effect.page);
}

// A, B, up and down while the page is fully shown; the choice is carried out once it has faded out.
void C_Menu::listPageStep(const ListPage& listPage) {
    if (fadeLevel == ui::kFullBrightness) {
        if (pressedA()) {
            const Item& item = listPage.items[list.cursor];
            if (list.cursor == listPage.backItem) {
                decided = cancelled = true;
                list.playCancel();
            } else if ((!item.needsJoypad || kit::joypadCount() >= 1) && leadsSomewhere(item.effect)) {
                decided = true;
                list.playConfirm();
            }
        }
        if (input->triggered(ROW_B, 1)) {
            if (listPage.backItem >= 0) list.cursor = listPage.backItem;
            decided = cancelled = true;
            list.playCancel();
        }
        list.up(countHeld(ROW_UP, p1UpHeld));
        list.down(countHeld(ROW_DOWN, p1DownHeld));
    }
    if (fadeLevel != 0 || !decided) return;
    if (cancelled) return carryOut(listPage.back);
    const Item& item = listPage.items[list.cursor];
    // The last joypad went while the page faded out: a two-player game cannot start, so the page
    // comes back, its description saying why.
    if (item.needsJoypad && kit::joypadCount() < 1) {
        decided = false;
        return;
    }
    carryOut(item.effect);
}

void C_Menu::rulePageStep() {
    const bool versus = versusMode(gameSettings.mode);
    if (fadeLevel == ui::kFullBrightness) {
        if (pressedA()) {
            switch (list.cursor) {
                case RULE_MUSIC:
                    music.play(gameSettings.bgmNumber, kFirstUserTrack + kUserTrackCount - 1);
                    list.playConfirm();
                    break;
                case RULE_START:
                    decided = true;
                    list.playConfirm();
                    break;
                case RULE_BACK:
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
        if (list.down(countHeld(ROW_DOWN, p1DownHeld)) && !versus && list.cursor == RULE_ABILITIES)
            list.cursor = RULE_START;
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
        decided = false;
        return;
    }
    enterPage(versus ? PAGE_VERSUS : PAGE_ONE_PLAYER);
    music.restoreMenuTrack();
}

void C_Menu::stepRuleValue(int delta, int heldFrames) {
    GameSettings& s = gameSettings;
    bool changed = false;
    const auto set = [&changed](auto& value, int next) {
        changed = int(value) != next;
        value = static_cast<std::remove_reference_t<decltype(value)>>(next);
    };
    switch (list.cursor) {
        case RULE_PATTERN: set(s.blockPattern, rules::stepPattern(s.blockPattern, delta, heldFrames)); break;
        case RULE_MUSIC:
            set(s.bgmNumber, rules::stepMusic(s.bgmNumber, delta, heldFrames, music.userTrackLoop));
            break;
        case RULE_ABILITIES: set(s.abilitiesOn, delta > 0 ? 1 : 0); break;
        case RULE_ATTACK: set(s.attackRate, rules::stepAttackRate(s.attackRate, delta, heldFrames)); break;
        default: break;
    }
    if (changed) playHeldSound(list.sounds.move, 1);
}

// ---- drawing -----------------------------------------------------------------------------------

void C_Menu::draw() {
    drawBackground();
    if (page >= PAGE_MAIN && page < kListPageCount)
        drawListPage(kListPages[page]);
    else if (page == PAGE_RULES)
        drawRulePage();
}

void C_Menu::drawBackground() const {
    ui::drawCheckerboard(pictures[PIC_BACK_TILE_1] ? pictures[PIC_BACK_TILE_1]->handle : -1,
                         pictures[PIC_BACK_TILE_2] ? pictures[PIC_BACK_TILE_2]->handle : -1, -scrollCounter,
                         scrollCounter - ui::kCheckerTile, kBoardColumns, kBoardRows);
}

void C_Menu::drawItemPicture(int item, Picture picture) const {
    drawHeldImage(item == list.cursor ? kSelectedItemX : kItemX, kItemY + kItemPitch * item,
                  pictures[picture], 1);
}

void C_Menu::drawDescription(const char* text, int line) const {
    ui::drawShadowedText(kDescriptionX, kDescriptionY + kDescriptionPitch * line, text, largeFont.get());
}

void C_Menu::drawListPage(const ListPage& listPage) const {
    for (int k = 0; k < int(listPage.items.size()); ++k) drawItemPicture(k, listPage.items[k].picture);
    drawHeldImage(0, kTextBoardY, pictures[PIC_TEXT_BOARD], 1);
    const Item& item = listPage.items[list.cursor];
    for (int line = 0; line < kMaxLines; ++line)
        if (item.lines[line]) drawDescription(item.lines[line], line);
    if (item.needsJoypad && kit::joypadCount() == 0) drawDescription(kNeedsJoypadLine, 1);
}

void C_Menu::drawTwoDigits(int x, int y, int value) const {
    kit::drawImage(x, y, digitCells[value / 10 % 10].get(), 1);
    kit::drawImage(x + 16, y, digitCells[value % 10].get(), 1);
}

void C_Menu::drawRulePage() const {
    const GameSettings& s = gameSettings;
    const bool versus = versusMode(s.mode);
    const int font = largeFont.get();
    for (int k = 0; k < RULE_ITEM_COUNT; ++k)
        if (versus || (k != RULE_ABILITIES && k != RULE_ATTACK)) drawItemPicture(k, kRulePictures[k]);
    drawHeldImage(0, kTextBoardY, pictures[PIC_TEXT_BOARD], 1);

    const int pattern = s.blockPattern >= 0 && s.blockPattern < rules::kPatternCount ? s.blockPattern : 0;
    const int number = s.bgmNumber >= 0 && s.bgmNumber < kTrackNumberCount ? s.bgmNumber : 0;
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
    const bool on = s.abilitiesOn != 0;
    ui::drawShadowedText(330, 138, "ＯＦＦ", font, on ? ui::kWhite : kChosenColour,
                         on ? ui::kShadowGrey : kChosenShadow);
    ui::drawShadowedText(440, 138, "ＯＮ", font, on ? kChosenColour : ui::kWhite,
                         on ? kChosenShadow : ui::kShadowGrey);
    // Points per row: the rate's digits without leading zeros, then a 0.
    int x = 362;
    for (int rate = s.attackRate; rate > 0 && x >= 314; rate /= 10, x -= 16)
        kit::drawImage(x, 194, digitCells[rate % 10].get(), 1);
    kit::drawImage(378, 194, digitCells[0].get(), 1);
    ui::drawShadowedText(420, 196, "点／１列", font);
}
