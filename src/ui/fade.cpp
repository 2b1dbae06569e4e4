#include "ui/fade.h"

#include <algorithm>

#include "app/game_system.h"

namespace ui {

bool fadeIn(int& level) {
    level = std::min(kFullBrightness, level + kFadeStep);
    return level == kFullBrightness;
}

bool fadeOut(int& level) {
    level = std::max(0, level - kFadeStep);
    return level == 0;
}

void publishFade(FadeState& fade, int level) {
    fade.brightness = level;
    fade.brightnessStep = 0;
}

bool leaveTo(SceneId& cell, SceneId next, int& level) {
    cell = next;
    return fadeOut(level);
}

}  // namespace ui
