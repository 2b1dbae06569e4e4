// A ranking list as the game-over screen and the menu's records page show it: the list's title,
// then the ten places with their scores, play times, chains or wins, and names.
#pragma once

#include "platform/kit.h"

inline constexpr kit::Colour kRankingNumberColour = 0xFFFF7F;

// The title of list 0..2 (endless, score attack, survival) over the board.
void drawRankingTitle(int list, int smallFont);
// The ten places of list 0..2; `hiddenPlace` (1..10, 0 = none) is left out, for blinking.
void drawRankingList(int list, int hiddenPlace, int smallFont, int largeFont);
