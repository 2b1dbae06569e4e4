// The result of a versus or free COM battle round: the winner or a draw, both characters' faces,
// scores, running win counts and handicaps, the COM level, the round's length and the next step.
#pragma once

#include <array>

#include "data/resource_handles.h"
#include "modes/next_step_menu.h"
#include "modes/replay_offer.h"
#include "ui/fade.h"
#include "ui/fitted_text.h"
#include "ui/held_directions.h"
#include "ui/scene.h"
#include "ui/screen_fonts.h"

class C_Result : public C_Scene {
public:
    C_Result();
    void load() override;
    bool update() override;
    void draw() const override;

    int character1 = 0, character2 = 0;
    int scroll = 0;
    NextStepMenu choices;
    ReplayOffer replayOffer;
    ui::ScreenPhase phase;
    ui::HeldDirections held;

    int endedFrames = 0;

private:
    void chooseNextStep();
    void updateOnline();
    // Online: who won in this player's words, and both players' names on their panels.
    void drawOnline(int small, int large) const;

    kit::OwnedImage face1, face2;
    std::array<kit::OwnedImage, 10> digits;
    ImageRef frame, tileEven, tileOdd;
    SoundRef cursorSound, confirmSound, music;
    ui::ScreenFonts fonts;
    ui::FittedText names_[2];
};
