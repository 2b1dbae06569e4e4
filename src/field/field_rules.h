// The game rules a field reads, filled by the screen from the shared settings before setUp.
#pragma once

namespace field {

// Screens copy these from GameSettings: abilitiesOn, attackRate, blockPattern, mode, p1Wins.
struct FieldRules {
    bool abilitiesOn = true;  // character abilities, chain tables and star biases
    int attackRate = 100;     // points per attack unit; values below 1 count as 1
    int blockPattern = 0;     // block pictures 1..6, 0 = random; clamped to 0..6
    int gameMode = 0;         // mode of the round: 3, 4, 5 use the faster level schedule
    int survivalWins = 0;     // with setUp's mode 3, wins above 0 keep the pictures already loaded
    bool loadMedia = true;    // false: load no pictures or sounds at all (tools, benchmarks)
};

}  // namespace field
