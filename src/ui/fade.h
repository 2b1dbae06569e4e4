// Fading: a screen's level runs to full brightness or to black and reaches the loop as the
// brightness. ScreenPhase is the way in and out every screen shares.
#pragma once

#include "ui/scene.h"

struct FadeState;

namespace ui {

inline constexpr int kFadeStep = 5;
inline constexpr int kFullBrightness = 255;

// One frame towards full brightness; true once there.
bool fadeIn(int& level, int step = kFadeStep);
// One frame towards black; true once there.
bool fadeOut(int& level, int step = kFadeStep);
// Writes the level into the loop's fade state.
void publishFade(FadeState& fade, int level);

// A screen's way in and out: it fades in from black, is active at full brightness, and fades out
// to black once it leaves, naming the next screen. The step sizes and the black frame keep each
// screen's own timing.
class ScreenPhase {
public:
    // The numbers are those the screens' state cells held.
    enum Phase : int { FADING_IN = 0, ACTIVE = 1, FADING_OUT = -1 };
    struct Timing {
        int in = kFadeStep;
        int out = kFadeStep;
        // Done one frame after black rather than in the frame that reaches it.
        bool blackFrame = false;
    };

    ScreenPhase() = default;
    explicit ScreenPhase(Timing timing) : timing_(timing) {}

    // Black and fading in; the loop is told at once.
    void start(FadeState& fade);
    // One frame towards full brightness, or towards black once leaving (a level lowered from
    // outside fades in again). True when the screen is done and its update returns true.
    bool step();
    // One frame around the screen's own: `activeFrame` runs while active, the fade otherwise.
    // True when the screen is done.
    template <class ActiveFrame>
    bool run(ActiveFrame&& activeFrame) {
        if (!active()) return step();
        activeFrame();
        return false;
    }
    // Names the next screen in the loop's cell and starts the fade out.
    void leave(SceneId& cell, SceneId next);
    // Starts the fade out; the screen has named the next one already.
    void fadeOut() { phase = FADING_OUT; }
    // Fades in again from where the level stands (a page coming back without leaving the screen).
    void fadeIn() { phase = FADING_IN; }
    void publish(FadeState& fade) const { publishFade(fade, level); }

    bool active() const { return phase == ACTIVE; }
    bool leaving() const { return phase == FADING_OUT; }
    bool fullyShown() const { return level == kFullBrightness; }

    Phase phase = FADING_IN;
    int level = 0;

private:
    Timing timing_;
};

}  // namespace ui
