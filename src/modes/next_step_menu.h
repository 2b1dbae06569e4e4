// What the result and game-over screens share: the four next-step choices with their cursor,
// the scrolling checkerboard behind them, the play-time format and the characters' portraits.
#pragma once

#include "app/scene.h"
#include "data/resource_handles.h"
#include "platform/kit.h"
#include "ui/cursor_list.h"

struct InputState;

enum NextStep : int { NEXT_PLAY_AGAIN = 0, NEXT_CHANGE_CHARACTER = 1, NEXT_CHANGE_RULES = 2, NEXT_QUIT = 3 };

// The character's display name, 0..10.
inline constexpr const char* kCharacterNames[11] = {"クロティルド", "シャノワール", "がめちゅう",
                                                    "とら・べる",   "マーチ",       "リン",
                                                    "ホラーク",     "ハミング",     "けるびの",
                                                    "マイちゃん",   "タツマキ兄弟"};

// The character shown for a choice: the one actually played when the random cell was chosen.
int characterShown(int chosen, int inPlay);
// The 88 × 88 face cut from a portrait ("Normal1", "Lose2", ...); the portrait itself is freed.
kit::OwnedImage loadFace(int character, const char* kind);

// The select music kept compressed in memory (decoding the whole track would stall the switch
// of screens), started looping.
SoundRef startSelectMusic();

// "もう１回する", "キャラを変える", "ルールを変える", "やめる" with the "→" cursor.
class NextStepMenu {
public:
    NextStepMenu();
    void setSounds(const SoundRef& move, const SoundRef& confirm);
    // One frame of player 1's Up and Down with their hold counters; true when A chose a line.
    bool update(const InputState& input, int& upHeld, int& downHeld);
    void draw(int font) const;
    int cursor() const { return list.cursor; }

    ui::CursorList list;
};

// The replay of the round just played, offered on a key (C) in a hint line while it is kept.
class ReplayOffer {
public:
    static constexpr int kKeyRow = 6;  // C on the keyboard by default

    // Looks for the kept replay of the result the settings hold.
    void check();
    // C pressed while the replay is kept: the replay screen is named, to come back to `from`.
    bool taken(const InputState& input, SceneId& cell, SceneId from) const;
    void draw(int x, int y, int font) const;

    bool available = false;
};

// 128 × 128 tiles scrolled left by `scroll`, the first where column + row is even.
void drawCheckerboard(int evenTile, int oddTile, int scroll);
// Frames as minutes, seconds and tenths ("03:07:4").
void drawPlayTime(int x, int y, int frames, kit::Colour colour, int font);
