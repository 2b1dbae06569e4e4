// The pause menu of the play screens: four lines ("つづける", "キャラを変える", "ルールを変える",
// "やめる") and an arrow, drawn over the pauser's field.
#pragma once

enum PauseChoice : int {
    PAUSE_CONTINUE = 0,
    PAUSE_CHANGE_CHARACTER = 1,
    PAUSE_CHANGE_RULES = 2,
    PAUSE_QUIT = 3
};

class PauseMenu {
public:
    // Up and Down move the cursor without wrapping; true when it moved (the screen plays a sound).
    bool moveUp();
    bool moveDown();
    // The lines at x with the arrow 23 pixels to their left, in the given font.
    void draw(int x, int font) const;

    int cursor = 0;
};
