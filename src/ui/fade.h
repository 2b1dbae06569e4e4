// A screen's own fade: its level runs to full brightness or to black by 5 a frame and reaches
// the loop as the brightness with step 0.
#pragma once

#include "app/scene.h"

struct FadeState;

namespace ui {

inline constexpr int kFadeStep = 5;
inline constexpr int kFullBrightness = 255;

// One frame towards full brightness; true once there.
bool fadeIn(int& level);
// One frame towards black; true once there.
bool fadeOut(int& level);
// Writes the level into the loop's fade state with step 0.
void publishFade(FadeState& fade, int level);
// One frame of leaving a screen: names the next screen in the cell and fades out; true once
// black, when the screen's update returns true.
bool leaveTo(SceneId& cell, SceneId next, int& level);

}  // namespace ui
