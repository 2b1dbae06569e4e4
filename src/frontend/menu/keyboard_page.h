// The keyboard page, opened over the options page like the gamepad-button page: every button
// the game reads from the keyboard, with player 1's and player 2's keys by name; a chosen cell
// takes the next key pressed. Its last row turns player 2's keys on and off.
#pragma once

#include "frontend/menu/page.h"
#include "ui/cursor_list.h"
#include "ui/input.h"

namespace menu {

enum class KeyPhase { Choosing, Waiting, Outcome };

class KeyboardPage : public Page {
public:
    KeyboardPage();
    int rowCount() const override;
    void enter(C_Menu& menu) override;
    void act(C_Menu& menu) override;
    void leave(C_Menu&) override {}
    void draw(const C_Menu& menu) const override;
    // While it waits for a key, the exit key (Escape) cancels the wait instead of ending the game.
    bool takesExitKey() const override { return phase_ == KeyPhase::Waiting; }

    KeyPhase phase() const { return phase_; }
    // The cell under the cursor: its player (1 or 2) and its row of the page (0..9 keys, 10 the switch).
    int player() const { return cells.column() + 1; }
    int row() const { return cells.row(); }
    // The key caught last and what became of it.
    int caught() const { return caughtKey; }
    KeyBinding outcome() const { return binding; }

private:
    void choose(C_Menu& menu);
    void catchKey(C_Menu& menu);
    void drawTable(const C_Menu& menu) const;
    void drawChoosing(const C_Menu& menu) const;
    void drawOutcome(const C_Menu& menu) const;

    ui::CursorGrid cells;
    KeyPhase phase_ = KeyPhase::Choosing;
    int caughtKey = 0;
    KeyBinding binding = KeyBinding::Unchanged;
};

}  // namespace menu
