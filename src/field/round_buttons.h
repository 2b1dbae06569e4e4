// The buttons a round reads: each player's controls for one frame of play, as bits. Replays keep
// the same bits (hence the type's name), so a value here never changes.
#pragma once

#include <cstdint>

// One player's buttons in one frame of play, as the round reads them.
enum ReplayButton : std::uint8_t {
    BUTTON_LAUNCH = 1,  // A newly pressed
    BUTTON_RISE = 2,    // B held
    BUTTON_PAUSE = 4,   // Start newly pressed
    BUTTON_LEFT = 8,    // held
    BUTTON_RIGHT = 16,  // held
    // Never kept in a replay: the pauser's choice to play on, given as a button where the pause
    // menu is on another machine.
    BUTTON_RESUME = 32,
};
