/*
 * Shows the result of a one-player run with its ranking list, takes a name when the run has
 * ranked, and then offers the replay and the next step. A nonzero rankEntered in the score table
 * holds the screen in name entry; endEntry() saves the scores and clears it, which opens the
 * choices from the next frame. The run's results stay in the settings until the screen is done,
 * because draw() reads them from there.
 */
#include "modes/game_over.h"

#include <cstdio>
#include <cstring>

#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "data/language.h"
#include "data/settings_resets.h"
#include "field/field_rules.h"
#include "modes/character_display.h"
#include "modes/hidden_command.h"
#include "modes/ranking_list.h"
#include "ui/checkerboard.h"
#include "ui/input.h"
#include "ui/shadowed_text.h"
#include "ui/value_text.h"

namespace {
constexpr kit::Colour kScoreColour = kRankingNumberColour, kCyan = 0x7FFFFF;
constexpr char kBlankName[kNameLength + 1] = "          ";
constexpr const char* kFullWidthDigits[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};

// A number below 100 as the hint writes it: in full-width digits in Japanese, plain ones otherwise.
const char* hintNumber(int n, char (&out)[16]) {
    // Full-width digits are put together one by one: 25 gives "２" and "５", and 7 gives an empty
    // string and "７". The result points into `out`, so it lasts until that buffer is reused.
    if (currentLanguage() != Language::Japanese)
        std::snprintf(out, sizeof out, "%d", n);
    else
        std::snprintf(out, sizeof out, "%s%s", n >= 10 ? kFullWidthDigits[n / 10] : "",
                      kFullWidthDigits[n % 10]);
    return out;
}

// The current mode's list, 0..2; other modes show the endless list.
int listIndex() {
    // Relies on the three modes having the consecutive numbers 1 to 3.
    const int mode = gameSettings.mode;
    return mode >= MODE_ENDLESS && mode <= MODE_SURVIVAL ? mode - 1 : 0;
}

void drawTwoDigits(int x, int y, int value, kit::Colour colour, int font) {
    // A value below ten gets a leading zero, so 7 is drawn as "07".
    kit::drawTextFormattedWithFont(x, y, colour, font, value < 10 ? "0%d" : "%d", value);
}
}  // namespace

// Lays out the 120 cells: letters from 0, marks from 26, digits from 30, signs from 40, and single
// bytes above 0x7F from 60. "@" stands at 59 and again at 119, and either one ends the entry.
std::array<char, kNameGridCells> makeNameGrid() {
    std::array<char, kNameGridCells> grid;
    grid.fill(' ');
    for (int i = 0; i < 26; ++i) grid[i] = char('A' + i);
    const char marks[] = "!?&#";
    for (int i = 0; i < 4; ++i) grid[26 + i] = marks[i];
    for (int i = 0; i < 10; ++i) grid[30 + i] = char('0' + i);
    // Held as unsigned char because 0xA5 does not fit a signed char, and a braced list does not
    // allow the narrowing.
    const unsigned char signs[20] = {'+', '-', '*',  '/', '%',  ',', '.', '=',  '<', '>',
                                     '(', ')', 0x5C, '$', '\'', '"', '^', 0xA5, '_', '@'};
    for (int i = 0; i < 20; ++i) grid[40 + i] = char(signs[i]);
    for (int i = 0; i < 44; ++i) grid[60 + i] = char(0xB1 + i);
    const unsigned char kana[5] = {0xA6, 0xDD, 0xB0, 0xDE, 0xDF};
    for (int i = 0; i < 5; ++i) grid[104 + i] = char(kana[i]);
    for (int i = 0; i < 9; ++i) grid[109 + i] = char(0xA7 + i);
    grid[118] = char(0xA1);
    grid[119] = '@';
    return grid;
}

C_GameOver::C_GameOver() : grid(kNameGridColumns, kNameGridRows, ui::Ends::Cycle, ui::kSlowRepeat) {
    frame = makeImage("./Material/CG/BG/Result.png");
    tileEven = makeImage("./Material/CG/BG/Back_Menu05.png");
    tileOdd = makeImage("./Material/CG/BG/Back_Menu06.png");
    // With the random cell chosen, this shows the character that was really played.
    face = loadFace(characterShown(gameSettings.p1Character, gameSettings.p1CharacterInPlay), "Normal1");
    cursorSound = makeSound("./Material/Snd/SE/CharaSelect.wav");
    enterSound = makeSound("./Material/Snd/SE/Rensa1.wav");
    deleteSound = makeSound("./Material/Snd/SE/Decision.wav");
    music = startSelectMusic();
    grid.sounds.move = cursorSound;
    choices.setSounds(cursorSound, enterSound);
}

void C_GameOver::load() {
    phase.start(*fade);
    grid.cursor = 0;
    std::memcpy(name, kBlankName, sizeof name);
    setEntryName(name);
    // Matches grid cell 0, where the cursor has just been put.
    current = 'A';
    held = {};
    typed = blink = listBlink = scroll = 0;
    fonts.load();
    replayOffer.check();
}

bool C_GameOver::namePending() const { return hiScoreTable.rankEntered != 0; }

bool C_GameOver::update() {
    scroll = (scroll + 1) % 256;
    blink += 1;
    listBlink += 1;
    const bool done = phase.run([this] {
        // The name comes first: until it is entered, neither the replay offer nor the choices see
        // the buttons.
        if (namePending())
            updateNameEntry();
        else if (replayOffer.taken(*input, *sceneId, SCENE_GAME_OVER))
            phase.fadeOut();
        else if (choices.update(*input, held))
            chooseNextStep();
    });
    // Watching the replay comes back here with the result as it stands.
    if (done && *sceneId != SCENE_REPLAY) {
        // Runs only once the phase is done, so the result is still there to draw during the fade.
        // Going to the replay skips it, which keeps the run for the return.
        if (choices.cursor() == NEXT_QUIT) gameSettings.mode = MODE_NONE;
        clearRun();
    }
    phase.publish(*fade);
    return done;
}

// `name` is padded with blanks and `typed` counts the characters entered. Each path that ends the
// entry returns at once, so no later button of the frame touches the name.
void C_GameOver::updateNameEntry() {
    const InputState& in = *input;
    if (pressedA()) {
        const bool closing = current == '@';
        // `typed` is below kNameLength here, because filling the last place ends the entry.
        name[typed] = current;
        setEntryName(name);
        typed += 1;
        playHeldSound(enterSound, 1);
        blink = 0;
        // `typed` already counts the "@": after "AB@" it is 3, and blanking starts at index 2,
        // where the "@" stands.
        if (closing) {
            // The "@" itself is not part of the name.
            for (int i = typed - 1; i < kNameLength; ++i) name[i] = ' ';
            return endEntry();
        }
        if (typed == kNameLength) return endEntry();
    }
    if (pressedStart()) {
        // Start keeps what has been typed; with nothing typed the whole name is blank.
        for (int i = typed; i < kNameLength; ++i) name[i] = ' ';
        playHeldSound(enterSound, 1);
        return endEntry();
    }
    if (in.triggered(ROW_B, 1) && typed > 0) {
        blink = 0;
        // Deleting also sets the current character to the one under the cursor again. With "AB"
        // typed, index 1 becomes blank and `typed` drops to 1.
        current = kNameGrid[grid.cursor];
        name[typed - 1] = ' ';
        setEntryName(name);
        typed -= 1;
        playHeldSound(deleteSound, 1);
    }
    held.count(in, ButtonSource::Pad1OrKeys);
    // All four moves are made before the test, since an || between the calls would stop at the
    // first that moved.
    const bool moved[4] = {grid.up(held.up), grid.down(held.down), grid.right(held.right),
                           grid.left(held.left)};
    if (moved[0] || moved[1] || moved[2] || moved[3]) {
        blink = 0;
        current = kNameGrid[grid.cursor];
    }
}

// The finished name is set before the scores are saved, and the rank is cleared after both, since
// clearing it ends the name entry.
void C_GameOver::endEntry() {
    setEntryName(name);
    saveHiScores();
    hiScoreTable.rankEntered = 0;
    std::memcpy(name, kBlankName, sizeof name);
}

void C_GameOver::chooseNextStep() {
    GameSettings& s = gameSettings;
    switch (choices.cursor()) {
        case NEXT_PLAY_AGAIN:
            // Survival is played in the two-player scene, the other modes here in the one-player
            // scene.
            phase.leave(*sceneId, s.mode == MODE_SURVIVAL ? SCENE_TWO_PLAYER : SCENE_ONE_PLAYER);
            break;
        case NEXT_CHANGE_CHARACTER:
            phase.leave(*sceneId, SCENE_CHARA_SELECT);
            s.abilitiesOn = 1;
            break;
        case NEXT_CHANGE_RULES:
            phase.leave(*sceneId, SCENE_MENU);  // the mode stays, so the menu opens on its rule page
            s.abilitiesOn = 1;
            break;
        default:
            phase.leave(*sceneId, SCENE_MENU);
            resetChoicesAndRules();
            break;
    }
}

void C_GameOver::draw() const {
    const int small = fonts.small.get(), large = fonts.large.get();
    ui::drawScrolledCheckerboard(tileEven->handle, tileOdd->handle, scroll);
    drawHeldImage(0, 0, frame, 1);
    kit::drawImage(26, 96, face.get(), 1);

    kit::drawTextWithFont(145, 163, tr("スコア"), ui::kWhite, small);
    ui::drawRightAligned(287, 160, gameSettings.resultScore, kScoreColour, large);
    drawRankingTitle(listIndex(), small);
    // The new rank is passed for the second half of each 30 frames and 0 for the first. This has
    // its own counter, so typing does not disturb its rhythm.
    drawRankingList(listIndex(), listBlink % 30 >= 15 ? hiScoreTable.rankEntered : 0, small, large);
    if (namePending()) drawNameEntry(small, large);
    drawRecord(small, large);
    if (!namePending()) {
        choices.draw(large);
        replayOffer.draw(150, 452, small);
        if (gameSettings.mode == MODE_SURVIVAL) drawSurvivalHint(small);
    }
}

void C_GameOver::drawNameEntry(int small, int large) const {
    char rank[32];
    std::snprintf(rank, sizeof rank, tr("%d位 ランクイン！"), hiScoreTable.rankEntered);
    ui::drawShadowedText(20, 250, rank, large, 0xFFFF00, 0x7F7F00);
    ui::drawShadowedText(20, 280, tr("名前を入力してください。"), large, 0xFFFF00, 0x7F7F00);
    kit::drawTextWithFont(30, 330, tr("入力："), ui::kWhite, large);
    kit::drawShiftJisTextWithFont(100, 330, name, kScoreColour, large);
    // Shows the page that holds the cursor, so moving past its edge turns the page.
    const int first = grid.cursor < kNameGridPage ? 0 : kNameGridPage;
    for (int n = first; n < first + kNameGridPage; ++n) {
        if (n == grid.cursor && blink % 30 < 15) continue;
        const char cell[2] = {kNameGrid[n], '\0'};
        // Twenty cells to a row and three rows to a page: cell 75 has column 15 and row 3 % 3 = 0,
        // so it is drawn at x 30 + 195 = 225, y 355.
        kit::drawShiftJisTextWithFont(30 + 13 * (n % 20), 355 + 20 * ((n / 20) % 3), cell, ui::kWhite, small);
    }
    kit::drawTextWithFont(30, 420, tr("10文字まで。@を選ぶと終了"), ui::kWhite, small);
}

void C_GameOver::drawRecord(int small, int large) const {
    const GameSettings& s = gameSettings;
    // Goes by the list shown and not the mode itself, so a mode without a list gets the play time,
    // like endless.
    switch (listIndex()) {
        case 0:
            kit::drawTextWithFont(145, 138, tr("時間"), ui::kWhite, small);
            ui::drawPlayTime(219, 135, s.resultFrames, kCyan, large);
            break;
        case 1:
            kit::drawTextWithFont(145, 138, tr("最高"), ui::kWhite, small);
            drawTwoDigits(230, 135, s.maxChain, kCyan, large);
            kit::drawTextWithFont(257, 138, tr("連鎖"), ui::kWhite, small);
            break;
        default:
            kit::drawTextWithFont(145, 138, tr("記録"), ui::kWhite, small);
            drawTwoDigits(245, 135, s.p1Wins, kScoreColour, large);
            kit::drawTextWithFont(272, 138, tr("勝"), ui::kWhite, small);
            break;
    }
}

void C_GameOver::drawSurvivalHint(int small) const {
    const int wins = gameSettings.p1Wins;
    // The higher mark is tested first: 25 wins or more give the secret hint, 20 to 24 the
    // congratulation, and fewer nothing.
    if (wins >= 25) {
        char line[96];
        kit::drawTextWithFont(15, 245, tr("フリーＣＯＭ戦で、"), kCyan, small);
        char digits[16];
        // `line` and `digits` are both used twice, so each line is drawn before the next is
        // formatted. The numbers come from the hidden command's own constants, so the hint follows
        // them.
        std::snprintf(line, sizeof line, tr("キーボードの「%s」を押しながら"),
                      hintNumber(kHiddenDigit, digits));
        kit::drawTextWithFont(15, 260, line, kCyan, small);
        std::snprintf(line, sizeof line, tr("相手のレベルを%sに決定すると…？"),
                      hintNumber(kHiddenLevelAsked, digits));
        kit::drawTextWithFont(15, 275, line, kCyan, small);
        kit::drawTextWithFont(15, 290, tr("～ひみつのメッセージ～"), kCyan, small);
    } else if (wins >= 20) {
        kit::drawTextWithFont(15, 275, tr("２０連勝おめでとう！"), kCyan, small);
        kit::drawTextWithFont(15, 290, tr("あなたはルネポのプロです！"), kCyan, small);
    }
}
