// Who steers a player: joypad 1 with or without the keyboard, joypad 2 with the player-2 bits of
// the key table, the keyboard alone, the COM or nobody, decided by the joypad count in one place.
#pragma once

struct InputState;

enum class ButtonSource { None, Pad1OrKeys, Pad1Only, Pad2Only, KeysOnly, Com };

// The source of player 1 or 2 this frame. With one joypad and two human players, player 1 has
// the pad and player 2 the keyboard; with two pads each has one; with none, player 1 has both.
ButtonSource playerSource(int playerNo, int padCount, bool isCom, bool otherIsHuman);

// The source that steers the pause menu opened by player `pauser`: the pauser's own source,
// except that a player 2 without a second pad keeps the keyboard even if the pads go.
ButtonSource pauseMenuSource(int pauser, int padCount, bool otherIsHuman);

// The logical button (a key-table row) newly pressed, or held, on the given source.
bool sourcePressed(const InputState& input, ButtonSource source, int row);
bool sourceHeld(const InputState& input, ButtonSource source, int row);
