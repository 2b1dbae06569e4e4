// Joypads and keyboard read once per frame, and the key table that maps the logical buttons
// (up, A, start, ...) to a player-1 pad bit, a keyboard key and a player-2 pad bit.
#pragma once

#include <string>

// Logical buttons: rows of the key table.
enum KeyRow : int {
    ROW_UP = 0,
    ROW_RIGHT = 1,
    ROW_DOWN = 2,
    ROW_LEFT = 3,
    ROW_A = 4,
    ROW_B = 5,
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

struct InputState {
    KeyConfig keyConfig{};
    int pad[kPads]{};
    int prevPad[kPads]{};
    unsigned char key[256]{};
    unsigned char prevKey[256]{};
    std::string keyFilePath;

    // Reads joypads 1..16 and the keyboard, keeping the previous frame's state.
    void pollInput();
    // Row newly pressed on joypad padNo (1..16) or on the keyboard.
    bool triggered(int row, int padNo) const;
    // Row down on joypad padNo or on the keyboard.
    bool held(int row, int padNo) const;
    // Any key or joypad button newly down this frame, whatever it is bound to.
    bool anyNewPress() const;
    // Lowest button bit newly down on a joypad none of whose buttons was down last frame, else 0.
    int newPadButton(int padNo) const;

    bool loadKeyConfig();
    void saveKeyConfig() const;
    void setDefaultKeyConfig();
};
