// The pause menu of the play screens: four lines ("つづける", "キャラを変える", "ルールを変える",
// "やめる") and an arrow drawn over the pauser's field; a cursor list that stops at its ends.
#pragma once

#include "ui/cursor_list.h"
#include "ui/input_routing.h"

struct InputState;

enum PauseChoice : int {
    PAUSE_CONTINUE = 0,
    PAUSE_CHANGE_CHARACTER = 1,
    PAUSE_CHANGE_RULES = 2,
    PAUSE_QUIT = 3
};

// What the pauser's buttons asked for in a frame.
enum class PauseInput { None, Start, Confirm };

class PauseMenu : public ui::CursorList {
public:
    PauseMenu();
    // One frame of the pauser's buttons: Start, else A, are reported; else Up or Down moves the
    // cursor on a fresh press, with the move sound.
    PauseInput update(const InputState& input, ButtonSource source);
    // The lines at x with the arrow 23 pixels to their left, in the given font.
    void draw(int x, int font) const;
};
