// The character select: both players pick from the twelve-cell grid (eleven characters and the
// random cell) and, by mode, the starting COM level, the handicaps and the COM opponent with its
// level; then the choices go into the shared settings and play begins.
#pragma once

#include <array>

#include "data/resource_handles.h"
#include "platform/kit.h"
#include "ui/auto_repeat.h"
#include "ui/cursor_list.h"
#include "ui/fade.h"
#include "ui/fitted_text.h"
#include "ui/held_directions.h"
#include "ui/input_routing.h"
#include "ui/scene.h"
#include "ui/screen_fonts.h"

class C_CharaSelect : public C_Scene {
public:
    static constexpr int kCells = 12;
    static constexpr int kMaxHandicap = 9;

    // What one side is choosing; the screen is done with a side at STEP_DONE.
    enum Step : int { STEP_CHARACTER = 0, STEP_COM_LEVEL = 1, STEP_HANDICAP = 2, STEP_DONE = 3 };
    // Who chooses: both players at once, player 1 alone, player 1 for the COM opponent, or this
    // machine's player for its side of an online game (the other side shows what the other
    // machine chooses).
    enum Chooser : int { CHOOSER_BOTH = 0, CHOOSER_P1 = 1, CHOOSER_P1_FOR_P2 = 2, CHOOSER_ONLINE = 3 };

    // One player's choices on the screen.
    struct Side {
        ui::CursorGrid grid{6, 2, ui::Ends::Cycle, ui::kCharaRepeat};
        int step = STEP_CHARACTER;
        int comLevel = 0;
        int handicap = 0;
        int blink = 0;
    };

    void load() override;
    bool update() override;
    void draw() const override;

    std::array<Side, 2> sides;
    int chooser = CHOOSER_P1;
    bool hiddenLevel = false;
    int scroll = 0;
    ui::ScreenPhase phase;
    std::array<ui::HeldDirections, 2> held;  // by player

private:
    void updateControls();
    // One frame of a side's buttons from `source` with the hold counters of the driving player.
    void steer(int sideNo, ButtonSource source, ui::HeldDirections& directions);
    void decide(int sideNo);
    void cancel(int sideNo);
    bool completed();
    void setStep(int sideNo, int step);
    void drawSide(int sideNo, bool withFace, bool withName) const;
    void drawValues() const;
    void drawOnline() const;
    // The online game: this side's choice sent, the other side's shown.
    void mirrorOnline();

    std::array<kit::OwnedImage, kCells> portraits, faces;
    std::array<ImageRef, kCells> names;
    kit::OwnedImage background, cursor1, cursor2, tileEven, tileOdd;
    kit::OwnedSound music;
    SoundRef moveSound, decideSound, cancelSound;
    ui::ScreenFonts fonts;
    ui::FittedText nameFits[2];
};
