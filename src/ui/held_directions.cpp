/*
 * Feeds each direction's held state on the chosen source into its own frame counter, so one call
 * per frame keeps the counts in step with repeatFires.
 */
#include "ui/held_directions.h"

#include "ui/input.h"

namespace ui {

void HeldDirections::countUpDown(const InputState& input, ButtonSource source) {
    countHeld(up, sourceHeld(input, source, ROW_UP));
    countHeld(down, sourceHeld(input, source, ROW_DOWN));
}

void HeldDirections::count(const InputState& input, ButtonSource source) {
    countUpDown(input, source);
    countHeld(left, sourceHeld(input, source, ROW_LEFT));
    countHeld(right, sourceHeld(input, source, ROW_RIGHT));
}

}  // namespace ui
