// The gamepad-button page, opened over the options page: each player's A, B and start can be
// moved to another button of their own joypad.
#pragma once

#include "frontend/menu/page.h"

namespace menu {

enum class ButtonPhase { Choosing, Waiting, Outcome };

// Where the page is: choosing a button, waiting for the new one, or saying what became of it.
// Items 0..2 are player 1's A, B and start, 3..5 player 2's.
struct ButtonsState {
    ButtonPhase phase = ButtonPhase::Choosing;
    int item = 0;
    bool operator==(const ButtonsState&) const = default;
};

class ButtonsPage : public Page {
public:
    int rowCount() const override;
    void enter(C_Menu& menu) override;
    void act(C_Menu& menu) override;
    void leave(C_Menu&) override {}
    void draw(const C_Menu& menu) const override;
    // While it waits for a button, Escape cancels the wait rather than ending the game.
    bool takesExitKey() const override { return state.phase == ButtonPhase::Waiting; }

    const ButtonsState& where() const { return state; }
    // The joypad bit caught last.
    int caught() const { return caughtBit; }

private:
    void choose(C_Menu& menu);
    void catchButton(C_Menu& menu);
    void backToOptions(C_Menu& menu, bool confirmed) const;
    void drawPadNames(const C_Menu& menu) const;
    void drawChoosing(const C_Menu& menu) const;
    void drawOutcome(const C_Menu& menu) const;

    ButtonsState state;
    int caughtBit = 0;
};

}  // namespace menu
