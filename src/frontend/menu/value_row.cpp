/*
 * Makes a table of ValueRow entries work as menu rows. moveOverRows and moveBeside put the cursor
 * on a row, and stepValue reads that row's setting, works out the next value by the row's kind and
 * stores it through setSetting. The drawing functions read the setting again on each call, so they
 * show a change without being told of it. Rows with besideOf set share the line of another row and
 * are reached sideways; rows for the versus modes are passed over and left undrawn in the others.
 */
#include "frontend/menu/value_row.h"

#include <cstdint>

#include "data/game_settings.h"
#include "data/language.h"
#include "data/music_choice.h"
#include "frontend/menu/menu.h"
#include "frontend/menu/menu_layout.h"
#include "frontend/menu/rule_settings.h"
#include "ui/auto_repeat.h"
#include "ui/input.h"
#include "ui/shadowed_text.h"

namespace menu {

namespace {

// Beside a row: a name at x, the value's text 10 below the row's top, its digits 8 below.
constexpr int kValueX = 330, kDigitsX = 430, kTextDrop = 10, kDigitsDrop = 8;
// The caption takes the second description line, so a row with a caption should have only one line
// of text.
constexpr int kCaptionY = kDescriptionY + kDescriptionPitch;
constexpr int kNoMusicShown = 99;  // how rows number "no music"

int rowTop(int index) { return kItemY + kItemPitch * index; }

// A multiple too large for the desktop shows greyed.
constexpr kit::Colour kGreyedColour = 0x7F7F7F, kGreyedShadow = 0x3F3F3F;
constexpr int kScreenValues = 4;  // full screen and the multiples 1..3

// The window multiple in use: the one chosen, or the largest that fits when none is chosen or
// the chosen one does not fit.
int windowScaleShown() {
    const int largest = kit::largestWindowScale();
    const int chosen = gameSettings.windowScale;
    // With a largest multiple of 2, a chosen 3 shows as 2, and so does a chosen 0. The stored
    // choice is not changed.
    return chosen >= 1 && chosen <= largest ? chosen : largest;
}

// Only patterns and music have names to count. For the attack rate this gives 0, so namedNumber
// would turn any rate into 0; its look draws the raw value instead.
int numberCount(NumberStep step) {
    return step == NumberStep::Pattern ? rules::kPatternCount
           : step == NumberStep::Music ? kTrackNumberCount
                                       : 0;
}

// A number as its row names it: out of range as 0; no music numbered 99.
int namedNumber(const ValueRow& row, int value) {
    // Pattern 9 becomes 0, which is random, so the result can index the pattern names. Music 16
    // becomes 99, which cannot index the music names.
    if (value < 0 || value >= numberCount(row.step)) value = 0;
    return row.step == NumberStep::Music && value == kNoMusicTrack ? kNoMusicShown : value;
}

}  // namespace

int settingValue(Setting setting) {
    const GameSettings& s = gameSettings;
    switch (setting) {
        case Setting::BlockPattern: return s.blockPattern;
        case Setting::MusicNumber: return s.bgmNumber;
        case Setting::Abilities: return s.abilitiesOn;
        case Setting::AttackRate: return s.attackRate;
        // Two fields make one value: 0 is full screen, 1 and up the window multiple.
        case Setting::Screen: return s.fullScreen != 0 ? 0 : windowScaleShown();
        case Setting::ShowFps: return s.showFps;
    }
    return 0;
}

// Stores the value as given, with no range check; stepValue keeps it in range. The screen setting
// also changes the window at once.
void setSetting(Setting setting, int value) {
    GameSettings& s = gameSettings;
    switch (setting) {
        case Setting::BlockPattern: s.blockPattern = value; break;
        case Setting::MusicNumber: s.bgmNumber = value; break;
        case Setting::Abilities: s.abilitiesOn = std::uint8_t(value); break;
        case Setting::AttackRate: s.attackRate = value; break;
        case Setting::Screen:
            // windowScale is left as it was while the screen is full.
            if (value == 0) {
                s.fullScreen = 1;
                kit::setWindowed(0);
                break;
            }
            // The size first, so that a window leaving full screen opens at it.
            s.windowScale = value;
            kit::setWindowScale(value);
            // A window that is already open only changes its size; the mode is switched only when
            // leaving full screen.
            if (s.fullScreen != 0) {
                s.fullScreen = 0;
                kit::setWindowed(1);
            }
            break;
        case Setting::ShowFps: s.showFps = value; break;
    }
}

bool rowShown(const ValueRow& row) { return !row.versusOnly || versusMode(gameSettings.mode); }

namespace {
bool inColumn(const ValueRow& row) { return rowShown(row) && row.besideOf < 0; }
}  // namespace

// Moves up or down over the rows that have a line of their own. list.count must equal the number
// of rows, and at least one row must be in the column, or the skipping loops would not end.
void moveOverRows(C_Menu& menu, std::span<const ValueRow> rows) {
    ui::CursorList& list = menu.list;
    const int from = list.cursor;
    // An item beside a row moves as if from that row: up from the language item starts at the
    // erase row, 4, and reaches the sound test, 3.
    if (rows[from].besideOf >= 0) list.cursor = rows[from].besideOf;
    bool moved = false;
    if (list.up(menu.heldFrames(ROW_UP))) {
        moved = true;
        while (!inColumn(rows[list.cursor])) list.cursor = (list.cursor + list.count - 1) % list.count;
    }
    // On the options page, down from back (5) lands on 6, and the loop goes on over 7 and 8 to 0.
    if (list.down(menu.heldFrames(ROW_DOWN))) {
        moved = true;
        while (!inColumn(rows[list.cursor])) list.cursor = (list.cursor + 1) % list.count;
    }
    // Without a move the cursor returns to the item beside, undoing the change made above.
    if (!moved) list.cursor = from;
}

void moveBeside(C_Menu& menu, std::span<const ValueRow> rows, int delta, int heldFrames) {
    // Only on the first frame of a press, so that a held direction does not swing back and forth.
    if (heldFrames != 1) return;
    ui::CursorList& list = menu.list;
    const int from = list.cursor;
    // Left goes from an item to the row it stands beside, right from the row to its item. The
    // search compares with the starting row, not the moving cursor, so one press moves one place
    // at most.
    if (delta < 0 && rows[from].besideOf >= 0) list.cursor = rows[from].besideOf;
    for (int k = 0; delta > 0 && k < int(rows.size()); ++k)
        if (rows[k].besideOf == from && rowShown(rows[k])) list.cursor = k;
    if (list.cursor != from) playHeldSound(list.sounds.move, 1);
}

// Steps the value of the row under the cursor. It does not ask whether the row is shown, so the
// cursor must not rest on a hidden one.
void stepValue(C_Menu& menu, const ValueRow& row, int delta, int heldFrames) {
    const int value = settingValue(row.setting);
    int next = value;
    switch (row.kind) {
        case RowKind::Action: return;
        // Needs no repeat check: while the direction is held, next equals the value already set
        // and nothing more happens.
        case RowKind::Toggle: next = delta > 0 ? 1 : 0; break;
        case RowKind::Choice:
            if (!ui::repeatFires(heldFrames, ui::kQuickRepeat)) return;
            // Left takes the first name's value, right the other. The frame-rate row has
            // firstValue 1, so left gives 1 and right 0.
            next = delta < 0 ? row.firstValue : 1 - row.firstValue;
            break;
        case RowKind::Screen:
            if (!ui::repeatFires(heldFrames, ui::kQuickRepeat)) return;
            next = value + delta;
            // The screen does not wrap: left of full screen and right of the largest multiple that
            // fits do nothing.
            if (next < 0 || next > kit::largestWindowScale()) return;
            break;
        case RowKind::Number:
            switch (row.step) {
                case NumberStep::Pattern: next = rules::stepPattern(value, delta, heldFrames); break;
                case NumberStep::Music:
                    next = rules::stepMusic(value, delta, heldFrames, menu.music.userTrackLoop);
                    break;
                case NumberStep::AttackRate: next = rules::stepAttackRate(value, delta, heldFrames); break;
            }
            break;
    }
    // A held frame that does not repeat, or a step at an end, stops here without a sound and
    // without setting the window again.
    if (next == value) return;
    setSetting(row.setting, next);
    if (row.kind == RowKind::Choice || row.kind == RowKind::Screen)
        menu.list.playConfirm();
    else
        playHeldSound(menu.list.sounds.move, 1);
}

void drawRowPictures(const C_Menu& menu, std::span<const ValueRow> rows) {
    for (int k = 0; k < int(rows.size()); ++k) {
        if (!rowShown(rows[k])) continue;
        // An item beside a row is drawn on that row's line, which is not its own index, so whether
        // the cursor is on it is passed along.
        if (rows[k].besideOf >= 0)
            menu.drawRow(rows[k].besideOf, rows[k].picture, k == menu.cursor(), 1);
        else
            menu.drawRow(k, rows[k].picture);
    }
    menu.drawTextBoard();
}

void drawValue(const C_Menu& menu, const ValueRow& row, int index, bool underPage) {
    if (!rowShown(row)) return;
    const int font = menu.font();
    const int textY = rowTop(index) + kTextDrop, digitsY = rowTop(index) + kDigitsDrop;
    const int value = settingValue(row.setting);
    if (row.kind == RowKind::Toggle || row.kind == RowKind::Choice) {
        for (int k = 0; k < 2; ++k) {
            // The first name is chosen when the value is firstValue, the second for any other
            // value. With firstValue 1 and value 1, only k = 0 matches.
            const bool chosen = (value == row.firstValue) == (k == 0);
            ui::drawShadowedText(row.nameX[k], textY, tr(row.names[k]), font,
                                 chosen ? kChosenColour : ui::kWhite,
                                 chosen ? kChosenShadow : ui::kShadowGrey);
        }
        return;
    }
    if (row.kind == RowKind::Screen) {
        const int largest = kit::largestWindowScale();
        for (int k = 0; k < kScreenValues; ++k) {
            // The chosen colour wins over grey. With a largest multiple of 2, only the third
            // multiple is greyed.
            const bool chosen = value == k, greyed = k > largest;
            ui::drawShadowedText(row.nameX[k], textY, tr(row.names[k]), font,
                                 chosen   ? kChosenColour
                                 : greyed ? kGreyedColour
                                          : ui::kWhite,
                                 chosen   ? kChosenShadow
                                 : greyed ? kGreyedShadow
                                          : ui::kShadowGrey);
        }
        return;
    }
    if (row.kind != RowKind::Number) return;
    switch (row.look) {
        case NumberLook::Pattern: {
            const int pattern = namedNumber(row, value);
            ui::drawShadowedText(kValueX, textY, tr(pattern == 0 ? "ランダム" : "パターン"), font);
            menu.drawTwoDigits(kDigitsX, digitsY, pattern);
            return;
        }
        case NumberLook::Music: {
            const int number = namedNumber(row, value);
            ui::drawShadowedText(kValueX, textY,
                                 tr(number == 0               ? "ランダム"
                                    : number == kNoMusicShown ? "BGMなし"
                                                              : "Ｎｏ．"),
                                 font);
            menu.drawTwoDigits(kDigitsX, digitsY, number);
            return;
        }
        case NumberLook::Points: {
            // The rate's digits without leading zeros, then a 0.
            constexpr int kLastDigitX = 362, kZeroX = 378, kUnitX = 420, kDigitWidth = 16;
            // Digits go from right to left, four at most. A rate of 130 puts 0 at 362, 3 at 346
            // and 1 at 330; with the fixed 0 at 378 it reads 1300.
            int x = kLastDigitX;
            for (int rate = value; rate > 0 && x >= kLastDigitX - 3 * kDigitWidth;
                 rate /= 10, x -= kDigitWidth)
                menu.drawDigit(x, digitsY, rate % 10);
            menu.drawDigit(kZeroX, digitsY, 0);
            ui::drawShadowedText(kUnitX, textY, tr("点／１列"), font);
            return;
        }
        case NumberLook::TrackNumber:
            // This look skips namedNumber and draws the stored number, except for the change to 99
            // below.
            ui::drawShadowedText(kValueX, textY, tr("Ｎｏ．"), font);
            // Under the gamepad-button page the select music keeps its own number.
            menu.drawTwoDigits(kDigitsX, digitsY,
                               value == kNoMusicTrack && !underPage ? kNoMusicShown : value);
            return;
    }
}

void drawRowDescription(const C_Menu& menu, const ValueRow& row) {
    menu.drawDescription(row.lines);
    if (row.kind != RowKind::Number || !row.caption) return;
    const int number = namedNumber(row, settingValue(row.setting));
    // 99 is only for show and lies outside the names, so it is turned back into 16 to find the
    // name.
    const int index = row.step == NumberStep::Music && number == kNoMusicShown ? kNoMusicTrack : number;
    const int columns[] = {kDescriptionX, row.captionNameX};
    // The format is translated too, so a translation must keep the order of caption, number and
    // name, and the tab between the columns.
    ui::drawShadowedColumns(columns, kCaptionY, menu.font(), ui::kWhite, tr("%s %02d：\t%s"), tr(row.caption),
                            number, tr(row.valueNames[index]));
}

}  // namespace menu
