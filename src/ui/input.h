// Joypads and keyboard read once per frame, and the key table that maps the logical buttons
// (up, A, start, ...) to a player-1 pad bit, a keyboard key and a player-2 pad bit.
#pragma once

#include <array>
#include <string>

// Logical buttons: rows of the key table.
enum KeyRow : int {
    ROW_UP = 0,
    ROW_RIGHT = 1,
    ROW_DOWN = 2,
    ROW_LEFT = 3,
    ROW_A = 4,
    ROW_B = 5,
    ROW_C = 6,
    ROW_Q = 10,
    ROW_W = 11,
    ROW_EXIT = 12,
    ROW_START = 13,
};
inline constexpr int kKeyRows = 16;
inline constexpr int kStoredKeyRows = 14;  // rows 14 and 15 are not kept in the key file
inline constexpr int kPads = 16;

// Columns of the key table.
enum KeyColumn : int { COL_P1_PAD = 0, COL_KEY = 1, COL_P2_PAD = 2 };
using KeyConfig = int[kKeyRows][3];

// The default key table, four rows a line.
// clang-format off
inline constexpr int kDefaultKeyConfig[kKeyRows][3] = {
    {8, 200, 8},          {4, 205, 4},       {1, 208, 1},       {2, 203, 2},
    {128, 44, 128},       {16, 45, 16},      {32, 46, 32},      {128, 30, 128},
    {256, 31, 256},       {512, 32, 512},    {1024, 16, 1024},  {2048, 17, 2048},
    {0, 1, 0},            {8192, 57, 8192},  {0, 0, 0},         {0, 0, 0},
};
// clang-format on

// The rows a player can give keys to on the keyboard page; the others are never read from the
// keyboard (the exit key stays the exit key).
inline constexpr int kKeyboardRows[] = {ROW_UP, ROW_RIGHT, ROW_DOWN, ROW_LEFT, ROW_A,
                                        ROW_B,  ROW_C,     ROW_Q,    ROW_W,    ROW_START};

// Player 2's default keys, clear of player 1's so that two people can share one keyboard:
// I J K L to move (right hand), F and G for A and B (left hand), Enter to pause.
// clang-format off
inline constexpr std::array<int, kKeyRows> kDefaultP2Keys = {
    23, 38, 37, 36,   // up I, right L, down K, left J
    33, 34, 47, 0,    // A F, B G, C V
    0, 0, 19, 20,     // Q R, W T
    0, 28, 0, 0,      // start Enter
};
// clang-format on

// What became of a key given to a row on the keyboard page.
enum class KeyBinding {
    Bound,         // the row has the key
    Swapped,       // and the row that had it took the row's old key
    Unchanged,     // the row had it already
    OtherPlayers,  // refused: the other player uses it
    ExitKey,       // refused: it ends the program
    NoKey,         // refused: not a key code
};

struct InputState {
    KeyConfig keyConfig{};
    int pad[kPads]{};
    int prevPad[kPads]{};
    unsigned char key[256]{};
    unsigned char prevKey[256]{};
    std::string keyFilePath;
    // Player 2's keyboard keys by row (0 = none), read as a second joypad would be while on.
    std::array<int, kKeyRows> p2Keys = kDefaultP2Keys;
    bool p2KeysOn = true;
    std::string p2KeyFilePath;
    // Text typed on the keyboard this frame (UTF-8, zero-terminated), while the kit's text input
    // is on.
    char typed[64]{};

    // Reads joypads 1..16 and the keyboard, keeping the previous frame's state.
    void pollInput();
    // Row newly pressed on joypad padNo (1..16) or on the keyboard.
    bool triggered(int row, int padNo) const;
    // Row newly pressed on joypad padNo alone (while the keyboard types, its keys are no buttons).
    bool padTriggered(int row, int padNo) const;
    // Row down on joypad padNo or on the keyboard.
    bool held(int row, int padNo) const;
    // Any key or joypad button newly down this frame, whatever it is bound to.
    bool anyNewPress() const;
    // Lowest button bit newly down on a joypad none of whose buttons was down last frame, else 0.
    int newPadButton(int padNo) const;

    bool loadKeyConfig();
    void saveKeyConfig() const;
    void setDefaultKeyConfig();

    // Player `player`'s (1 or 2) key of a row.
    int keyOf(int player, int row) const;
    // Gives `code` to `row` of player `player`'s keys. A key on another of the player's keyboard
    // rows swaps places with the row's old one; the other player's keys and the exit key are
    // refused. Nothing is saved here.
    KeyBinding bindKey(int player, int row, int code);

    // Player 2's keys in their own file beside the key file, in its line format: rows 0..13 as
    // "0 0 KEY", then "1 0 0" when player 2 reads them or "0 0 0" when not. A missing, short or
    // damaged file, or a key out of range, loads nothing and returns false.
    bool loadP2Keys();
    void saveP2Keys() const;
    void setDefaultP2Keys();
};
