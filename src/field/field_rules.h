// The game rules a field reads, filled by the screen from the shared settings before setUp.
#pragma once

// Game modes, as the shared settings' `mode` holds them.
enum GameMode : int {
    MODE_NONE = 0,  // in the menus
    MODE_ENDLESS = 1,
    MODE_SCORE_ATTACK = 2,
    MODE_SURVIVAL = 3,
    MODE_VERSUS = 4,
    MODE_FREE_COM = 5,
};

// Modes played against a second field.
constexpr bool twoFieldMode(int mode) {
    return mode == MODE_SURVIVAL || mode == MODE_VERSUS || mode == MODE_FREE_COM;
}

namespace field {

// Screens copy these from GameSettings: abilitiesOn, attackRate, blockPattern, mode, p1Wins.
struct FieldRules {
    bool abilitiesOn = true;        // character abilities, chain tables and star biases
    int attackRate = 100;           // points per attack unit; values below 1 count as 1
    int blockPattern = 0;           // block pictures 1..6, 0 = random; clamped to 0..6
    GameMode gameMode = MODE_NONE;  // two-field modes use the faster level schedule
    int survivalWins = 0;           // in survival, wins above 0 keep the pictures already loaded

    bool operator==(const FieldRules&) const = default;
};

}  // namespace field
