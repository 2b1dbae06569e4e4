// Auto-repeat of held directions: a direction acts on the first frame it is held, then on every
// frame that is a multiple of 3 above the screen's threshold; its counter is 0 while released.
#pragma once

#include "platform/kit.h"

namespace ui {

// Thresholds the screens use: the launcher and the menus act on frames 1, 12, 15, 18, ...;
// the result and game-over lists on 1, 30, 33, ...; the debug scene select and the character
// select on 1, 21, 24, ...
inline constexpr int kQuickRepeat = 9;
inline constexpr int kSlowRepeat = 29;
inline constexpr int kDebugRepeat = 19;
inline constexpr int kCharaRepeat = kDebugRepeat;

using kit::repeatFires;

// Counts one frame of a direction: +1 while held, 0 once released. Returns the new count.
inline int countHeld(int& counter, bool held) {
    counter = held ? counter + 1 : 0;
    return counter;
}

}  // namespace ui
