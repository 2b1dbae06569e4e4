/*
 * Works out the next value of a rule setting from the current one, a direction and the frames
 * held, without touching any state.
 */
#include "frontend/menu/rule_settings.h"

#include "ui/auto_repeat.h"
#include "ui/cursor_list.h"

namespace rules {

int stepPattern(int pattern, int delta, int heldFrames) {
    return ui::stepIndex(pattern, delta, kPatternCount, ui::Ends::Wrap, ui::kQuickRepeat, heldFrames);
}

int stepMusic(int number, int delta, int heldFrames, const UserMusicValues& user) {
    // If the step does not act, next equals number and the skipping loop does not run.
    int next = ui::stepIndex(number, delta, kTrackNumberCount, ui::Ends::Wrap, ui::kQuickRepeat, heldFrames);
    while (next != number && isUnavailableUserTrack(next, user)) next += delta;
    return next;
}

int stepAttackRate(int rate, int delta, int heldFrames) {
    if (heldFrames <= 0 || !ui::repeatFires(heldFrames, ui::kQuickRepeat)) return rate;
    // The bounds are strict in both directions, so a step back undoes a step forward: 50 goes up
    // to 55 and 55 down to 50, while 50 goes down to 48.
    if (delta > 0) {
        if (rate < 50) return rate + 2;
        if (rate < 200) return rate + 5;
        if (rate < kMaxAttackRate) return rate + 10;
    } else {
        if (rate > 200) return rate - 10;
        if (rate > 50) return rate - 5;
        if (rate > kMinAttackRate) return rate - 2;
    }
    return rate;
}

}  // namespace rules
