// The rule settings' values: their names, and one step of each for a direction held a number of
// frames (the menus' quick repeat: frames 1, 12, 15, ...). A step that does not act returns the
// value unchanged.
#pragma once

#include "data/music_choice.h"

namespace rules {

inline constexpr int kPatternCount = 7;  // 0 random, 1..6
inline constexpr int kMinAttackRate = 10, kMaxAttackRate = 500;

inline constexpr const char* kPatternNames[kPatternCount] = {
    "ランダム",       "ＮＶスタンダード", "シンプルスタンダード", "モジモジブロック",
    "ソフトキューブ", "リアルブロック",   "ＰＺ３個消しパズル",
};

// Music numbers as the rule page names them: 0 random, 1..15 the tracks, 16 no music.
inline constexpr const char* kMusicNames[kTrackNumberCount] = {
    "ランダム",           "プレイＢＧＭその１", "プレイＢＧＭその２", "プレイＢＧＭその３",
    "トラ・べるのテーマ", "プレイＢＧＭその５", "プレイＢＧＭその６", "ホラークのテーマ",
    "プレイＢＧＭその８", "ルネポオープニング", "タツマキ兄弟テーマ", "俺ＢＧＭその１",
    "俺ＢＧＭその２",     "俺ＢＧＭその３",     "俺ＢＧＭその４",     "俺ＢＧＭその５",
    "ＢＧＭなし",
};

// Block pattern 0..6 by ±1; a fresh press wraps at the ends, a held one stops.
int stepPattern(int pattern, int delta, int heldFrames);
// Music number 0..16 by ±1, passing over user tracks the configuration leaves out; a fresh press
// wraps at the ends.
int stepMusic(int number, int delta, int heldFrames, const UserMusicValues& user);
// Attack rate 10..500: steps of 2 up to 50, of 5 up to 200, of 10 above; stops at both ends.
int stepAttackRate(int rate, int delta, int heldFrames);

}  // namespace rules
