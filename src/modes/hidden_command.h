// The hidden COM level: in free COM battle, player 2's COM level decided at kHiddenLevelAsked
// while the number-row key kHiddenDigit is held becomes level 16. The character select carries it
// out; the game-over screen's survival hint names the same key and level.
#pragma once

#include "platform/kit.h"

inline constexpr int kHiddenDigit = 3;  // shown as "３" in the hint
inline constexpr int kHiddenDigitKey = kit::KEY_3;
inline constexpr int kHiddenLevelAsked = 7;  // shown as "７"
inline constexpr int kHiddenLevel = 16;
