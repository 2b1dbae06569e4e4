// The options page of the menu with its sound test and erase dialogue, the gamepad-button page
// behind it, and the records page.
#include <bit>
#include <cstdio>
#include <iterator>

#include "app/input.h"
#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "frontend/menu.h"
#include "frontend/menu_layout.h"
#include "frontend/rule_settings.h"
#include "modes/ranking_list.h"
#include "ui/fade.h"
#include "ui/shadowed_text.h"

using namespace menu;

namespace {

// The frame around the chosen place of a records list, and the lines beside the lists.
constexpr int kRecordX1 = 326, kRecordX2 = 636, kRecordFirstY = 86, kRecordPitch = 40, kRecordHeight = 32;
constexpr kit::Colour kRecordMarkColour = 0xFFFF00;
constexpr int kRecordHintX = 20, kRecordHintY = 290;

// The erase dialogue: idle, asking, the fuse burning, erased with the explosion shown, done.
constexpr int kEraseIdle = -1, kEraseAsking = 4, kFuseLit = 10, kErased = 60, kEraseDone = 120;
constexpr int kFuseFramesPerMark = 5;
// The fuse loses one mark every 5 frames.
constexpr const char* kFuse[] = {
    "●～～～～～～～～～*", "●～～～～～～～～*", "●～～～～～～～*", "●～～～～～～*", "●～～～～～*",
    "●～～～～*",           "●～～～*",           "●～～*",           "●～*",           "●*",
};
// Ten pictures of 5 frames each cover the 50 states from kFuseLit to just before kErased. If
// either side changes alone, drawEraseDescription() would index past the end of kFuse or never
// reach its last picture.
static_assert(std::size(kFuse) * kFuseFramesPerMark == kErased - kFuseLit);

// Gamepad-button page: cursor = phase × 10 + item; items 0..2 player 1's A, B, start, 3..5 player 2's.
enum ButtonPhase : int { PHASE_CHOOSING = 0, PHASE_WAITING = 1, PHASE_OUTCOME = 2 };
// The phase step has to stay larger than the six items, or an item of one phase would read as an
// item of the next.
constexpr int kPhaseStep = 10, kItemsPerPlayer = 3;
// In item order, so item % kItemsPerPlayer picks the row for either player. The labels in
// drawButtonsDescription() follow the same order.
constexpr int kButtonRows[kItemsPerPlayer] = {ROW_A, ROW_B, ROW_START};
constexpr int kFirstAssignableBit = 16;  // bits below are directions

// A joypad bit 2^b as the player numbers its buttons: b − 3 (bit 16 is button 1).
int buttonNumber(int bit) { return bit > 0 ? std::countr_zero(unsigned(bit)) - 3 : 0; }
int column(int item) { return item < kItemsPerPlayer ? COL_P1_PAD : COL_P2_PAD; }

// In the sound test the two special numbers stand for the menu and character-select tracks,
// whereas the rule page shows kMusicNames for them. Any other number indexes the table directly,
// so the caller must bring it into range first.
const char* soundTestName(int number) {
    if (number == kRandomTrack) return "メニュー画面";
    if (number == kNoMusicTrack) return "キャラ選択";
    return rules::kMusicNames[number];
}

}  // namespace

// ---- options -----------------------------------------------------------------------------------

void C_Menu::optionsPageStep() {
    // Input and the erase countdown run only at full brightness. Leaving just sets `decided`, and
    // the page change itself waits at the bottom until the fade level is 0.
    if (fadeLevel == ui::kFullBrightness) {
        eraseTimer();
        // Left and right come before A, so an A press in the same frame plays the number just
        // stepped to.
        if (const int held = countHeld(ROW_LEFT, p1LeftHeld)) stepOption(-1, held);
        if (const int held = countHeld(ROW_RIGHT, p1RightHeld)) stepOption(+1, held);
        if (pressedA()) {
            switch (list.cursor) {
                case OPTION_BUTTONS:
                    // The gamepad-button page opens at once, without a fade.
                    list.cursor = 0;
                    // From here on list.cursor holds phase × 10 + item instead of an option row; 0
                    // means choosing, on player 1's A. The return keeps the code below from
                    // treating it as an option row in this frame.
                    newButton = 0;
                    page = PAGE_BUTTONS;
                    list.playConfirm();
                    return;
                case OPTION_SOUND_TEST:
                    music.play(gameSettings.bgmNumber, MenuMusic::Use::SoundTest);
                    list.playConfirm();
                    break;
                case OPTION_ERASE: eraseA(); break;
                case OPTION_BACK:
                    decided = true;
                    // Changes made on this page take effect at once in gameSettings; they are
                    // saved on the way out, here and in the B branch below.
                    saveOptions();
                    list.playCancel();
                    break;
                default: break;
            }
        }
        if (input->triggered(ROW_B, 1)) {
            // B leaves the page only while no erase dialogue is open, and does the same as A on
            // the back row. Otherwise the press belongs to the dialogue.
            if (eraseState == kEraseIdle) {
                list.cursor = OPTION_BACK;
                decided = true;
                saveOptions();
                list.playCancel();
            } else {
                eraseB();
            }
        }
        // The erase dialogue holds the cursor on its row.
        if (eraseState == kEraseIdle) {
            list.up(countHeld(ROW_UP, p1UpHeld));
            list.down(countHeld(ROW_DOWN, p1DownHeld));
        }
    }
    if (fadeLevel != 0 || !decided) return;
    carryOut(kOptionItems[OPTION_BACK].effect);
    // The sound test may have left another track playing, so the menu's own is brought back on
    // leaving.
    music.restoreMenuTrack();
}

// Left picks full screen and the frame-rate display, right the window and no display; both step
// the sound test's number.
void C_Menu::stepOption(int delta, int heldFrames) {
    GameSettings& s = gameSettings;
    // 1 is the value named on the left for both settings, full screen and display shown, which
    // matches how drawOptionValues() places the names.
    const int wanted = delta < 0 ? 1 : 0;
    switch (list.cursor) {
        case OPTION_SCREEN:
            // Checking the current value as well as the repeat keeps a held direction from setting
            // the same window mode and playing the sound again and again.
            if (!ui::repeatFires(heldFrames, ui::kQuickRepeat) || s.fullScreen == wanted) return;
            s.fullScreen = wanted;
            // setWindowed() takes the opposite sense of fullScreen, hence the inversion.
            kit::setWindowed(wanted == 0 ? 1 : 0);
            list.playConfirm();
            return;
        case OPTION_FRAME_RATE:
            if (!ui::repeatFires(heldFrames, ui::kQuickRepeat) || s.showFps == wanted) return;
            s.showFps = wanted;
            list.playConfirm();
            return;
        case OPTION_SOUND_TEST: {
            const int next = rules::stepMusic(s.bgmNumber, delta, heldFrames, music.userTrackLoop);
            // stepMusic() gives back the same number when there is no step to make, and then no
            // sound is due. A new number is only stored here; it is heard once A is pressed.
            if (next == s.bgmNumber) return;
            s.bgmNumber = next;
            playHeldSound(list.sounds.move, 1);
            return;
        }
        default: return;
    }
}

// The fuse burns for 50 frames, then the records are erased and the explosion shows for 60.
void C_Menu::eraseTimer() {
    // Only states 10 to 119 advance, one per call. Idle (-1), asking (4) and done (120) lie
    // outside that range and wait for a button.
    if (eraseState < kFuseLit || eraseState >= kEraseDone) return;
    eraseState += 1;
    // The count passes 60 once per burn, so the records are reset and the sound is played a single
    // time.
    if (eraseState == kErased) {
        playHeldSound(explosionSound, 1);
        resetHiScores();
        // Erased on disk as well the moment the dialogue says so: a quit or crash before the next
        // save must not bring the records back.
        saveHiScores();
    }
}

// A walks the dialogue from idle to asking to fuse lit, and from done back to idle; eraseTimer()
// covers the stretch between lit and done. While the fuse burns or the explosion shows, A does
// nothing and makes no sound.
void C_Menu::eraseA() {
    if (eraseState == kEraseIdle)
        eraseState = kEraseAsking;
    else if (eraseState == kEraseAsking)
        eraseState = kFuseLit;
    else if (eraseState == kEraseDone)
        eraseState = kEraseIdle;
    else
        return;
    list.playConfirm();
}

// B cancels the question and closes the done text; once the fuse is lit it cannot be stopped.
void C_Menu::eraseB() {
    // What remains is asking or done, and both close to idle. In the idle state optionsPageStep()
    // uses B to leave the page and does not call this.
    if (eraseState >= kFuseLit && eraseState < kEraseDone) return;
    eraseState = kEraseIdle;
    list.playCancel();
}

// ---- gamepad buttons ---------------------------------------------------------------------------

void C_Menu::backToOptions(const SoundRef& sound) {
    page = PAGE_OPTIONS;
    eraseState = kEraseIdle;
    // The cursor still holds a phase and item of the button page, so it must be set back to a real
    // option row before the options page reads it.
    list.cursor = OPTION_BUTTONS;
    playHeldSound(sound, 1);
}

void C_Menu::buttonsPageStep() {
    // A cursor of 14, for example, is phase 1 and item 4: waiting for the new button for player
    // 2's B.
    const int phase = list.cursor / kPhaseStep, item = list.cursor % kPhaseStep;
    const int pads = kit::joypadCount();
    // While waiting, A and B must not confirm or cancel, since either may be the very button the
    // player wants to assign.
    if (phase == PHASE_WAITING) return catchButton(item);
    if (phase == PHASE_OUTCOME) {
        if (pressedA()) {
            // Two phases back lands on the same item in the choosing phase: 24 becomes 4.
            list.cursor -= 2 * kPhaseStep;
            list.playConfirm();
        } else if (input->triggered(ROW_B, 1)) {
            list.cursor -= 2 * kPhaseStep;
            list.playCancel();
        }
        return;
    }
    if (pressedA()) {
        // Player 1's items need one joypad and player 2's need two. Without the joypad there is
        // nothing to wait for, so A leaves the page just as B does, but with the confirm sound.
        if (pads >= (item < kItemsPerPlayer ? 1 : 2)) {
            list.cursor += kPhaseStep;
            list.playConfirm();
        } else {
            backToOptions(list.sounds.confirm);
        }
        return;
    }
    if (input->triggered(ROW_B, 1)) return backToOptions(list.sounds.cancel);
    // Splits the item into its player's row and the place within it: item 4 gives rowStart 3 and
    // inRow 1. Left and right then wrap within that row.
    const int rowStart = item / kItemsPerPlayer * kItemsPerPlayer, inRow = item % kItemsPerPlayer;
    int next = item;
    if (pads >= 1 && input->triggered(ROW_LEFT, 1))
        next = rowStart + (inRow + kItemsPerPlayer - 1) % kItemsPerPlayer;
    if (pads >= 1 && input->triggered(ROW_RIGHT, 1)) next = rowStart + (inRow + 1) % kItemsPerPlayer;
    // With two rows, up and down are the same move. It starts from `next`, so a diagonal works
    // too: from item 0, right and down give 1 and then 4. With a single joypad the cursor stays in
    // player 1's row.
    if (pads >= 2 && (input->triggered(ROW_DOWN, 1) || input->triggered(ROW_UP, 1)))
        next = (next + kItemsPerPlayer) % (2 * kItemsPerPlayer);
    if (next == item) return;
    list.cursor = next;
    playHeldSound(list.sounds.move, 1);
}

// Waits on the player's own joypad for a fresh button with every button released before it; a
// button taken from another row of the player's column swaps places with the old one.
void C_Menu::catchButton(int item) {
    const int pad = item < kItemsPerPlayer ? 1 : 2;
    // The joypad must have been fully released in the previous frame. Otherwise the A press that
    // started the waiting, if still held, would be caught as the new button.
    if (input->prevPad[pad - 1] != 0 || input->pad[pad - 1] == 0) return;
    newButton = input->newPadButton(pad);
    // The outcome phase follows even when a direction was pressed; drawButtonsDescription() tells
    // the cases apart by newButton.
    list.cursor += kPhaseStep;
    list.playConfirm();
    if (newButton >= kFirstAssignableBit) {
        const int col = column(item), target = kButtonRows[item % kItemsPerPlayer];
        // The old button is kept before it is overwritten, for the swap below. With A on 16 and B
        // on 32, choosing 32 for A leaves A on 32 and B on 16, so no action loses its button.
        const int old = input->keyConfig[target][col];
        input->keyConfig[target][col] = newButton;
        for (int row = ROW_A; row <= ROW_START; ++row)
            if (row != target && input->keyConfig[row][col] == newButton) input->keyConfig[row][col] = old;
    }
    input->saveKeyConfig();
}

// ---- drawing -----------------------------------------------------------------------------------

void C_Menu::drawOptionsPage() const {
    const bool buttonsPage = page == PAGE_BUTTONS;
    for (int k = 0; k < OPTION_ITEM_COUNT; ++k) {
        // Behind the button page the cursor is no option row, so the buttons item is shown as
        // chosen whatever the cursor holds.
        const bool selected = buttonsPage ? k == OPTION_BUTTONS : k == list.cursor;
        drawHeldImage(selected ? kSelectedItemX : kItemX, kItemY + kItemPitch * k,
                      pictures[kOptionItems[k].picture], 1);
    }
    drawHeldImage(0, kTextBoardY, pictures[PIC_TEXT_BOARD], 1);
    drawOptionValues();
    if (buttonsPage)
        drawButtonsDescription();
    else
        drawOptionDescription();
}

void C_Menu::drawOptionValues() const {
    const GameSettings& s = gameSettings;
    drawChoice(22, "フルスクリーン", 330, "ウィンドウ", 500, s.fullScreen == 1);
    drawChoice(138, "表示する", 330, "表示しない", 500, s.showFps == 1);
    ui::drawShadowedText(330, 196, "Ｎｏ．", largeFont.get());
    // Behind the gamepad-button page the select music keeps its own number.
    const int number = s.bgmNumber == kNoMusicTrack && page == PAGE_OPTIONS ? 99 : s.bgmNumber;
    drawTwoDigits(430, 194, number);
}

void C_Menu::drawOptionDescription() const {
    const int font = largeFont.get();
    switch (list.cursor) {
        case OPTION_SOUND_TEST: {
            // A number outside the track range falls back to kRandomTrack, which keeps the name
            // lookup in soundTestName() inside its table.
            const int number = gameSettings.bgmNumber >= 0 && gameSettings.bgmNumber < kTrackNumberCount
                                   ? gameSettings.bgmNumber
                                   : kRandomTrack;
            drawDescription("ゲーム中に流れるＢＧＭがきけます。", 0);
            if (number == kNoMusicTrack)
                ui::drawShadowedText(20, 400, "ＢＧＭナンバー 99：", font);
            else
                ui::drawShadowedFormat(20, 400, font, ui::kWhite,
                                       number < 10 ? "ＢＧＭナンバー 0%d：" : "ＢＧＭナンバー %d：", number);
            ui::drawShadowedText(220, 400, soundTestName(number), font);
            return;
        }
        case OPTION_ERASE: return drawEraseDescription();
        default:
            // Null lines are skipped but keep their place, so a later line stays at its own
            // height.
            for (int line = 0; line < kMaxLines; ++line)
                if (const char* text = kOptionItems[list.cursor].lines[line]) drawDescription(text, line);
    }
}

void C_Menu::drawEraseDescription() const {
    const int font = largeFont.get();
    const auto pink = [font](int y, const char* text) {
        ui::drawShadowedText(20, y, text, font, kPink, kPinkShadow);
    };
    // The tests run in rising order of eraseState, so each branch needs only its upper bound.
    if (eraseState == kEraseIdle) {
        drawDescription("全ての記録を消去します。", 0);
        drawDescription("消してしまうと復元は不可能なので注意。", 1);
    } else if (eraseState < kFuseLit) {
        pink(380, "本当に消してもいいですか！？");
        pink(400, "跡形もなく、消してしまうぞ～？");
        pink(440, "Ａボタン：消す　Ｂボタン：やっぱりやめる");
    } else if (eraseState < kErased) {
        // States 10 to 59 map to pictures 0 to 9: state 34 gives 24 / 5 = 4, the fifth one.
        pink(380, kFuse[(eraseState - kFuseLit) / kFuseFramesPerMark]);
    } else if (eraseState < kEraseDone) {
        pink(380, "≪どか～ん≫");
    } else {
        drawDescription("跡形もなく、消しました。", 0);
        drawDescription("ＡボタンかＢボタンでもどる", 3);
    }
}

void C_Menu::drawButtonsDescription() const {
    const int font = largeFont.get();
    const int phase = list.cursor / kPhaseStep, item = list.cursor % kPhaseStep;
    const auto& keys = input->keyConfig;
    // Names the buttons by player 1's current assignment. After a change it already shows the new
    // numbers, because catchButton() stores them before this is drawn.
    const auto backLine = [&] {
        ui::drawShadowedFormat(20, 440, font, ui::kWhite, "Ａボタン(%d)かＢボタン(%d)で戻る",
                               buttonNumber(keys[ROW_A][COL_P1_PAD]), buttonNumber(keys[ROW_B][COL_P1_PAD]));
    };
    if (phase == PHASE_CHOOSING) {
        const int pads = kit::joypadCount();
        if (pads == 0) {
            drawDescription("ボタン設定はゲームパッドがある場合のみ行えます。", 0);
            drawDescription("Ｂボタンで戻る", 1);
            return;
        }
        drawDescription("変更するボタンを選んでＡボタンを押してください。", 0);
        constexpr const char* kFormats[kItemsPerPlayer] = {"Ａ(%d)", "Ｂ(%d)", "スタート(%d)"};
        constexpr int kEntryX[kItemsPerPlayer] = {100, 240, 380};
        // Player 2's line appears only with a second joypad, the same condition under which
        // buttonsPageStep() lets the cursor go there.
        for (int player = 0; player < (pads >= 2 ? 2 : 1); ++player) {
            const int y = 400 + 20 * player;
            ui::drawShadowedText(20, y, player == 0 ? "１Ｐ：" : "２Ｐ：", font);
            for (int k = 0; k < kItemsPerPlayer; ++k) {
                const bool chosen = item == player * kItemsPerPlayer + k;
                char entry[32];
                std::snprintf(entry, sizeof entry, kFormats[k],
                              buttonNumber(keys[kButtonRows[k]][player == 0 ? COL_P1_PAD : COL_P2_PAD]));
                ui::drawShadowedText(kEntryX[k], y, entry, font, chosen ? kChosenColour : ui::kWhite,
                                     chosen ? kChosenShadow : ui::kShadowGrey);
            }
        }
        drawDescription("Ｂボタンで戻る", 3);
        return;
    }
    if (phase == PHASE_WAITING) {
        if (item < kItemsPerPlayer)
            ui::drawShadowedText(20, 380, "１Ｐ", font, kPink, kPinkShadow);
        else
            ui::drawShadowedText(20, 380, "２Ｐ", font, 0xBFBFFF, 0x5F5F7F);
        ui::drawShadowedText(60, 380, "のゲームパッドで変更後のボタンを押してください。", font);
        return;
    }
    // Direction bits lie below kFirstAssignableBit. catchButton() left the assignment as it was
    // for them, so this text reports a refusal, not a change.
    if (newButton < kFirstAssignableBit) {
        drawDescription("矢印ボタンに設定することはできません。", 0);
        return backLine();
    }
    constexpr const char* kChanged[2 * kItemsPerPlayer] = {
        "１ＰのＡボタンの位置を( %d )に変更しました。",
        "１ＰのＢボタンの位置を( %d )に変更しました。",
        "１Ｐのスタートボタンの位置を( %d )に変更しました。",
        "２ＰのＡボタンの位置を( %d )に変更しました。",
        "２ＰのＢボタンの位置を( %d )に変更しました。",
        "２Ｐのスタートボタンの位置を( %d )に変更しました。",
    };
    // The item runs from 0 to 5 across both players, so it picks the sentence directly.
    ui::drawShadowedFormat(20, 380, font, ui::kWhite, kChanged[item], buttonNumber(newButton));
    drawDescription("他のボタンとかぶった場合は、位置が入れ替わります。", 1);
    drawDescription("ご注意下さい。", 2);
    backLine();
}

// ---- records -----------------------------------------------------------------------------------

void C_Menu::drawRecordsPage() const {
    drawHeldImage(320, 30, pictures[PIC_RANKING_BOARD], 1);
    const ListPage& records = kListPages[PAGE_RECORDS];
    for (int k = 0; k < int(records.items.size()); ++k) drawItemPicture(k, records.items[k].picture);
    // The back item has no list of its own. For the other items the cursor doubles as the number
    // of the ranking list to draw.
    if (list.cursor == records.backItem) return;
    drawRankingTitle(list.cursor, smallFont.get());
    drawRankingList(list.cursor, 0, smallFont.get(), largeFont.get());
    // Places count from 1, and 0 means that no place is being chosen. Place 3 puts the frame at y
    // = 86 + 40 × 2 = 166.
    if (recordPlace == 0) return;
    const int y = kRecordFirstY + kRecordPitch * (recordPlace - 1);
    kit::drawBox(kRecordX1, y, kRecordX2, y + kRecordHeight, kRecordMarkColour, 0);
    // A second box one pixel further in makes the frame two pixels thick.
    kit::drawBox(kRecordX1 + 1, y + 1, kRecordX2 - 1, y + kRecordHeight - 1, kRecordMarkColour, 0);
    const int large = largeFont.get();
    ui::drawShadowedText(kRecordHintX, kRecordHintY, "Ａ：リプレイを見る", large);
    ui::drawShadowedText(kRecordHintX, kRecordHintY + 28, "Ｂ：記録の選択に戻る", large);
    if (recordMessage > 0)
        ui::drawShadowedText(kRecordHintX, kRecordHintY + 64, recordMessageText, large, 0xFFFF00, 0x7F7F00);
}
