// The four next steps the result and game-over screens end on, with their cursor, and the select
// music both play.
#pragma once

#include "data/resource_handles.h"
#include "ui/cursor_list.h"
#include "ui/held_directions.h"

struct InputState;

enum NextStep : int { NEXT_PLAY_AGAIN = 0, NEXT_CHANGE_CHARACTER = 1, NEXT_CHANGE_RULES = 2, NEXT_QUIT = 3 };

// The select music kept compressed in memory (decoding the whole track would stall the switch
// of screens), started looping.
SoundRef startSelectMusic();

// "もう１回する", "キャラを変える", "ルールを変える", "やめる" with the "→" cursor.
class NextStepMenu {
public:
    NextStepMenu();
    void setSounds(const SoundRef& move, const SoundRef& confirm);
    // One frame of player 1's Up and Down, counted in `held`; true when A chose a line.
    bool update(const InputState& input, ui::HeldDirections& held);
    void draw(int font) const;
    // The step under the cursor.
    int cursor() const {
        return withRules_ || list.cursor < NEXT_CHANGE_RULES ? list.cursor : list.cursor + 1;
    }
    // Online the rules are the host's rule page's, which neither side can open between rounds: the
    // line is not offered, and the others close up.
    void leaveOutRules();

    ui::CursorList list;

private:
    bool withRules_ = true;
};
