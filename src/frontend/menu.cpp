/*
 * Runs the pages of one screen through a shared cycle. A list page reads input only at full
 * brightness; a choice sets decided, fadeStep darkens the picture, and at level 0 the page's step
 * carries the choice out. carryOut then changes settings and names another scene or enters another
 * page, whose cleared flags let fadeStep brighten it again. update runs the page's step before
 * fadeStep, so a choice starts to fade in its own frame. The records page has a second level, the
 * places of a list, reached without a fade.
 */
#include "frontend/menu.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "app/input.h"
#include "data/game_settings.h"
#include "data/replay_store.h"
#include "field/field_rules.h"
#include "frontend/menu_layout.h"
#include "ui/checkerboard.h"
#include "ui/fade.h"
#include "ui/shadowed_text.h"

using namespace menu;

namespace {

constexpr int kRecordMessageFrames = 120;

// Only list pages have an entry in kListPages to measure; the rule page has its own count, and the
// remaining pages share that of the options.
int listCount(int page) {
    if (isListPage(page)) return int(kListPages[page].items.size());
    return page == PAGE_RULES ? int(RULE_ITEM_COUNT) : int(OPTION_ITEM_COUNT);
}

}  // namespace

C_Menu::C_Menu() : list(1, ui::Ends::Wrap, ui::kQuickRepeat) {
    // Every visit to the menu starts the character choice afresh.
    gameSettings.p1Character = 0;
    gameSettings.p2Character = 1;
}

void C_Menu::load() {
    // A mode already set means a return from a game setup, so the menu opens on the rule page.
    page = gameSettings.mode != MODE_NONE ? PAGE_RULES : PAGE_MAIN;
    eraseState = -1;
    scrollCounter = 0;
    fadeLevel = 0;

    music.readUserTracks();
    for (int i = 0; i < PIC_COUNT; ++i) {
        // The picture is settled once, at load, while the step and the description of a list page
        // ask for the joypad count afresh each time.
        const bool vs2pWithoutPad = i == PIC_VS_2P && kit::joypadCount() < 1;
        pictures[i] = makeImage(vs2pWithoutPad ? kVs2pWithoutPadFile : kPictureFiles[i]);
    }
    for (int p = 0; p < kPreviewPatterns; ++p)
        for (int c = 0; c < kPreviewColours; ++c) blockPreview[p][c] = makeImage(kBlockPreviewFiles[p][c]);
    music.loadBank();
    loadFonts();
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
    // Back from a replay chosen on the records page: that page again, on the list it came from.
    // The flag is used once, whichever page the menu opens on.
    const bool backFromRecordsReplay = gameSettings.replayReturn == SCENE_MENU &&
                                       gameSettings.replayChoice >= 1;
    gameSettings.replayReturn = 0;
    if (backFromRecordsReplay) {
        enterPage(PAGE_RECORDS);
        // enterPage puts the cursor at 0, so the list is set after it. Choice 25 gives (25 − 1) /
        // 10 = 2, the third list, and larger choices stay on that one.
        list.cursor = std::min(2, (gameSettings.replayChoice - 1) / 10);
    }
    decided = cancelled = false;
    // With a mode set, the ability setting made earlier is kept.
    if (gameSettings.mode == MODE_NONE) gameSettings.abilitiesOn = 1;
    publishFade(0);
}

bool C_Menu::update() {
    scrollCounter = (scrollCounter + 1) % kScrollPeriod;
    // The records page is a list page too, so its place level has to be asked for before the
    // general case.
    if (page == PAGE_RECORDS && recordPlace > 0)
        recordPlaceStep();
    else if (isListPage(page))
        listPageStep(kListPages[page]);
    else if (page == PAGE_RULES)
        rulePageStep();
    else if (page == PAGE_OPTIONS)
        optionsPageStep();
    else if (page == PAGE_BUTTONS)
        buttonsPageStep();
    fadeStep();
    if (*sceneId != SCENE_MENU) return true;
    // Counters are cleared on release alone. A direction counted before a fade and held through it
    // goes on from its old count, so the next page does not take it for a fresh press.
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

// The fade level is left as it is: entered at level 0, the page brightens from black because
// decided is now false.
void C_Menu::enterPage(int next) {
    page = next;
    list.count = listCount(next);
    list.cursor = 0;
    decided = cancelled = false;
}

// For mode, abilities and attack rate a negative value means no change, so 0 can be set; for scene
// and page 0 means none. The page is entered last, which clears the flags of the choice just
// carried out.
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
    // Once a choice has begun to fade, the level is below full and no further input is read, so
    // the choice cannot be made twice.
    if (fadeLevel == ui::kFullBrightness) {
        // On a page that moves first, A pressed in the same frame as a direction takes the item
        // just reached.
        if (listPage.movesFirst) {
            list.up(countHeld(ROW_UP, p1UpHeld));
            list.down(countHeld(ROW_DOWN, p1DownHeld));
        }
        if (pressedA()) {
            // The back item sets cancelled as well, so the page's back effect is carried out and
            // not the item's own. An item that leads nowhere, or lacks its joypad, ignores A
            // outside the records page.
            const Item& item = listPage.items[list.cursor];
            if (list.cursor == listPage.backItem) {
                decided = cancelled = true;
                list.playCancel();
            } else if ((!item.needsJoypad || kit::joypadCount() >= 1) && leadsSomewhere(item.effect)) {
                decided = true;
                list.playConfirm();
            } else if (page == PAGE_RECORDS) {
                // From the next frame a nonzero place sends update to recordPlaceStep. Returning
                // here keeps a B pressed in this same frame from leaving the page.
                recordPlace = 1;
                recordMessage = 0;
                list.playConfirm();
                return;
            }
        }
        if (input->triggered(ROW_B, 1)) {
            if (listPage.backItem >= 0) list.cursor = listPage.backItem;
            decided = cancelled = true;
            list.playCancel();
        }
        if (!listPage.movesFirst) {
            list.up(countHeld(ROW_UP, p1UpHeld));
            list.down(countHeld(ROW_DOWN, p1DownHeld));
        }
    }
    if (fadeLevel != 0 || !decided) return;
    // cancelled is looked at before the item, so B pressed in the same frame as A wins.
    if (cancelled) return carryOut(listPage.back);
    const Item& item = listPage.items[list.cursor];
    // The last joypad went while the page faded out: a two-player game cannot start, so the page
    // comes back, its description saying why.
    if (item.needsJoypad && kit::joypadCount() < 1) {
        // The fadeStep of this same update then starts to raise the level again.
        decided = false;
        return;
    }
    carryOut(item.effect);
}

void C_Menu::recordPlaceStep() {
    if (fadeLevel == ui::kFullBrightness && !decided) {
        if (recordMessage > 0) recordMessage -= 1;
        const int before = recordPlace;
        // Places run from 1 and stepIndex from 0: a fresh up on place 1 steps index 0 round to 9,
        // which is place 10. Down starts from the result, so fresh presses of both cancel out and
        // play no sound.
        recordPlace = ui::stepIndex(recordPlace - 1, -1, 10, ui::Ends::Wrap, ui::kQuickRepeat,
                                    countHeld(ROW_UP, p1UpHeld)) +
                      1;
        recordPlace = ui::stepIndex(recordPlace - 1, 1, 10, ui::Ends::Wrap, ui::kQuickRepeat,
                                    countHeld(ROW_DOWN, p1DownHeld)) +
                      1;
        if (recordPlace != before) playHeldSound(list.sounds.move, 1);
        if (pressedA()) {
            // The replay is loaded here only to learn whether it can be played; what goes on to
            // the next scene is its number.
            Replay replay;
            const ReplayStatus status = loadRankReplay(list.cursor, recordPlace, replay);
            if (status == ReplayStatus::Ok) {
                // Lists count from 0 and places from 1: list 2, place 5 gives 1 + 20 + 5 − 1 = 25,
                // which load turns back into list 2.
                gameSettings.replayChoice = 1 + list.cursor * 10 + recordPlace - 1;
                gameSettings.replayReturn = SCENE_MENU;
                decided = true;
                list.playConfirm();
            } else {
                recordMessageText = replayStatusMessage(status);
                recordMessage = kRecordMessageFrames;
                list.playCancel();
            }
        } else if (input->triggered(ROW_B, 1)) {
            recordPlace = 0;
            list.playCancel();
        }
    }
    // In this step decided is set only by a replay that loaded, so a finished fade leads straight
    // to it.
    if (fadeLevel == 0 && decided) *sceneId = SCENE_REPLAY;
}

// ---- drawing -----------------------------------------------------------------------------------

void C_Menu::draw() {
    drawBackground();
    if (page == PAGE_RECORDS)
        drawRecordsPage();
    else if (isListPage(page))
        drawListPage(kListPages[page]);
    else if (page == PAGE_RULES)
        drawRulePage();
    else
        drawOptionsPage();
}

void C_Menu::drawBackground() const {
    // The two offsets run opposite ways, one falling by 1 a frame as the other rises, until
    // scrollCounter wraps. A picture without a resource is passed as −1.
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
    // The board is drawn before the description so that the text lies on top of it.
    drawHeldImage(0, kTextBoardY, pictures[PIC_TEXT_BOARD], 1);
    const Item& item = listPage.items[list.cursor];
    for (int line = 0; line < kMaxLines; ++line)
        if (item.lines[line]) drawDescription(item.lines[line], line);
    if (item.needsJoypad && kit::joypadCount() == 0) drawDescription(kNeedsJoypadLine, 1);
}

void C_Menu::drawTwoDigits(int x, int y, int value) const {
    // Just the last two digits are shown, with a leading zero: 7 gives 07 and 123 gives 23.
    kit::drawImage(x, y, digitCells[value / 10 % 10].get(), 1);
    kit::drawImage(x + 16, y, digitCells[value % 10].get(), 1);
}

void C_Menu::drawChoice(int y, const char* first, int firstX, const char* second, int secondX,
                        bool firstChosen) const {
    const auto draw = [&](int x, const char* text, bool chosen) {
        ui::drawShadowedText(x, y, text, largeFont.get(), chosen ? kChosenColour : ui::kWhite,
                             chosen ? kChosenShadow : ui::kShadowGrey);
    };
    draw(firstX, first, firstChosen);
    draw(secondX, second, !firstChosen);
}
