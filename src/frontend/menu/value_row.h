// The rows of the menu's value pages (rule settings, options) as data: each row is an item picture
// with its description and, unless it is a plain action, a setting that left and right change and
// that shows beside the row: a toggle (ＯＦＦ / ＯＮ), a choice of two named values, a number, or
// the screen: full screen or a window multiple.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "frontend/menu/menu_data.h"

class C_Menu;

namespace menu {

// The settings value rows change.
// Screen: 0 full screen, 1..3 a window of that multiple.
enum class Setting : std::uint8_t { BlockPattern, MusicNumber, Abilities, AttackRate, Screen, ShowFps };
int settingValue(Setting setting);
// Sets a setting; the screen mode reaches the window at once.
void setSetting(Setting setting, int value);

enum class RowKind : std::uint8_t {
    Action,  // no value: only A does something
    Toggle,  // left 0, right 1, following a held direction every frame (move sound)
    Choice,  // left the first value, right the other, on the quick repeat (confirm sound)
    Number,  // stepped by left and right (move sound)
    Screen,  // full screen, then the window multiples that fit, one step a press (confirm sound)
};

// How a number steps: block pattern 0..6, music number 0..16, attack rate 10..500.
enum class NumberStep : std::uint8_t { Pattern, Music, AttackRate };

// How a number shows beside its row.
enum class NumberLook : std::uint8_t {
    Pattern,      // "ランダム" or "パターン" and two digits
    Music,        // "ランダム", "BGMなし" or "Ｎｏ．" and two digits, no music as 99
    Points,       // the rate's digits and a 0: points per row
    TrackNumber,  // "Ｎｏ．" and two digits, the sound test's 16 as 99
};

struct ValueRow {
    Picture picture;
    Lines lines{};  // the description
    RowKind kind = RowKind::Action;
    Setting setting{};
    // Toggle and Choice: the two values' names, where they stand, and the value the first names
    // (the other is 1 minus it). Screen: the name of each value, 0 first.
    std::array<const char*, 4> names{};
    std::array<int, 4> nameX{};
    int firstValue = 0;
    // Number: its step and look, and the line under the description naming the value
    // ("caption NN：" then the name at captionNameX).
    NumberStep step{};
    NumberLook look{};
    const char* caption = nullptr;
    const char* const* valueNames = nullptr;
    int captionNameX = 0;
    bool versusOnly = false;  // hidden, and passed over, outside the versus modes
    // The row whose item this one stands beside (-1: in the item column). Right on that row
    // reaches it, left goes back; up and down move from it as from that row.
    int besideOf = -1;
};

bool rowShown(const ValueRow& row);

// Moves the list's cursor up or down, passing over hidden rows and those beside others.
void moveOverRows(C_Menu& menu, std::span<const ValueRow> rows);
// One frame of left (−1) or right (+1) held `heldFrames` frames: between a row and the one beside it.
void moveBeside(C_Menu& menu, std::span<const ValueRow> rows, int delta, int heldFrames);
// One frame of left (−1) or right (+1) held `heldFrames` frames on a row, with its sound.
void stepValue(C_Menu& menu, const ValueRow& row, int delta, int heldFrames);

// Draws every shown row's picture, the chosen one moved out, and the text board.
void drawRowPictures(const C_Menu& menu, std::span<const ValueRow> rows);
// Draws the value beside row `index`; `underPage`: another page is drawn over this one.
void drawValue(const C_Menu& menu, const ValueRow& row, int index, bool underPage = false);
// Draws the row's description, and a number's caption line.
void drawRowDescription(const C_Menu& menu, const ValueRow& row);

}  // namespace menu
