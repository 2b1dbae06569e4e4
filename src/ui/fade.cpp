/*
 * Runs a brightness level between 0 and 255 and builds a screen's phases on it; step changes only
 * the level, which reaches the fade state through publish.
 */
#include "ui/fade.h"

#include <algorithm>

namespace ui {

bool fadeIn(int& level, int step) {
    level = std::min(kFullBrightness, level + step);
    return level == kFullBrightness;
}

bool fadeOut(int& level, int step) {
    level = std::max(0, level - step);
    return level == 0;
}

void publishFade(FadeState& fade, int level) { fade.brightness = level; }

void ScreenPhase::start(FadeState& fade) {
    phase = FADING_IN;
    level = 0;
    publish(fade);
}

bool ScreenPhase::step() {
    if (phase != FADING_OUT) {
        phase = ui::fadeIn(level, timing_.in) ? ACTIVE : FADING_IN;
        return false;
    }
    if (timing_.blackFrame && level <= 0) {
        level = 0;
        return true;
    }
    // With blackFrame set, reaching 0 here still returns false, and the next call finishes above.
    return ui::fadeOut(level, timing_.out) && !timing_.blackFrame;
}

void ScreenPhase::leave(SceneId& cell, SceneId next) {
    cell = next;
    phase = FADING_OUT;
}

}  // namespace ui
