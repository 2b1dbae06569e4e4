// Game over after a one-player game or a lost survival run: the character, the score and the
// mode's ranking list with the new place blinking, the name entry on a two-page character grid
// when the result took a place, then the next step.
#pragma once

#include <array>

#include "data/resource_handles.h"
#include "modes/next_step_menu.h"
#include "modes/replay_offer.h"
#include "ui/cursor_list.h"
#include "ui/fade.h"
#include "ui/held_directions.h"
#include "ui/scene.h"
#include "ui/screen_fonts.h"

// The name keyboard: 6 rows of 20 single-byte Shift-JIS characters, rows 0-2 the first page and
// 3-5 the second; "@" closes each page.
inline constexpr int kNameGridColumns = 20, kNameGridRows = 6, kNameGridCells = 120, kNameGridPage = 60;
inline constexpr int kNameLength = 10;
std::array<char, kNameGridCells> makeNameGrid();
inline const std::array<char, kNameGridCells> kNameGrid = makeNameGrid();

class C_GameOver : public C_Scene {
public:
    C_GameOver();
    void load() override;
    bool update() override;
    void draw() const override;

    bool namePending() const;

    char name[kNameLength + 1] = {};
    int typed = 0;
    char current = 'A';
    ui::CursorGrid grid;
    int blink = 0, listBlink = 0, scroll = 0;
    NextStepMenu choices;
    ReplayOffer replayOffer;
    ui::ScreenPhase phase;
    ui::HeldDirections held;

private:
    void updateNameEntry();
    void endEntry();
    void chooseNextStep();
    void drawNameEntry(int small, int large) const;
    void drawRecord(int small, int large) const;
    void drawSurvivalHint(int small) const;

    kit::OwnedImage face;
    ImageRef frame, tileEven, tileOdd;
    SoundRef cursorSound, enterSound, deleteSound, music;
    ui::ScreenFonts fonts;
};
