// Who steers a player: joypad 1 with or without the keyboard, joypad 2 with the player-2 bits of
// the key table, the keyboard with player 1's or player 2's keys, the COM or nobody, decided by
// the joypad count and whether player 2's keys are on, in one place.
#pragma once

struct InputState;

// Where a player's buttons come from: any mix of joypad 1 (player-1 bits), the keyboard with
// player 1's keys, joypad 2 (player-2 bits) and the keyboard with player 2's keys; or the COM.
// A button is pressed when it is newly down on any of the parts.
struct ButtonSource {
    enum Part : unsigned { PAD1 = 1, KEYS = 2, PAD2 = 4, KEYS2 = 8, COM = 16 };
    unsigned parts = 0;

    constexpr bool has(Part part) const { return (parts & part) != 0; }
    constexpr ButtonSource with(Part part) const { return {parts | part}; }
    bool operator==(const ButtonSource&) const = default;

    static const ButtonSource None, Pad1OrKeys, Pad1Only, Pad2Only, KeysOnly, Keys2Only, Com;
};
inline constexpr ButtonSource ButtonSource::None{0};
inline constexpr ButtonSource ButtonSource::Pad1OrKeys{PAD1 | KEYS};
inline constexpr ButtonSource ButtonSource::Pad1Only{PAD1};
inline constexpr ButtonSource ButtonSource::Pad2Only{PAD2};
inline constexpr ButtonSource ButtonSource::KeysOnly{KEYS};
inline constexpr ButtonSource ButtonSource::Keys2Only{KEYS2};
inline constexpr ButtonSource ButtonSource::Com{COM};

// The source of player 1 or 2 this frame. With one joypad and two human players, player 1 has
// the pad and player 2 the keyboard; with two pads each has one; with none, player 1 has the
// keyboard. Player 2's own keys (`p2Keys`) count for player 2 besides, as a second pad would.
ButtonSource playerSource(int playerNo, int padCount, bool isCom, bool otherIsHuman, bool p2Keys);

// The source that steers the pause menu opened by player `pauser`: the pauser's own source,
// except that a player 2 without a second pad keeps the keyboard even if the pads go.
ButtonSource pauseMenuSource(int pauser, int padCount, bool otherIsHuman, bool p2Keys);

// The logical button (a key-table row) newly pressed, or held, on the given source.
bool sourcePressed(const InputState& input, ButtonSource source, int row);
bool sourceHeld(const InputState& input, ButtonSource source, int row);
