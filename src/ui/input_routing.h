// Where a player's buttons come from on the play screens: joypad 1 with or without the keyboard,
// joypad 2 with the player-2 bits of the key table, the keyboard alone, or nothing.
#pragma once

struct InputState;

enum class ButtonSource { None, Pad1OrKeys, Pad1Only, Pad2Only, KeysOnly };

// The logical button (a key-table row) newly pressed, or held, on the given source.
bool sourcePressed(const InputState& input, ButtonSource source, int row);
bool sourceHeld(const InputState& input, ButtonSource source, int row);
