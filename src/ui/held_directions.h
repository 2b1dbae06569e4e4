// How long each of one player's four directions has been held, for auto-repeat; a screen owns
// one per player that steers it.
#pragma once

#include "ui/auto_repeat.h"
#include "ui/input_routing.h"

struct InputState;

namespace ui {

struct HeldDirections {
    int up = 0, down = 0, left = 0, right = 0;

    // One frame of the four directions on a source: each count +1 while held, 0 once released.
    void count(const InputState& input, ButtonSource source);
    // The same for Up and Down alone.
    void countUpDown(const InputState& input, ButtonSource source);
};

}  // namespace ui
