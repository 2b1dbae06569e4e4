// The title screen: the title picture with its music and blinking press-start. Left alone for a
// while it fades into a demonstration of two COM players, and back to the picture when the demo
// ends or a button is pressed; Start on the picture opens the menu.
#pragma once

#include "data/resource_handles.h"
#include "field/field_rules.h"
#include "match/play_round.h"
#include "ui/fade.h"
#include "ui/scene.h"

class C_Title : public C_Scene {
public:
    // Screen states.
    enum State : int {
        TITLE_SHOWING = 0,
        DEMO_PLAYING = 1,
        DEMO_OVER = 3,         // a field was knocked out
        DEMO_INTERRUPTED = 4,  // a press fades back to the picture
        DEMO_COUNTDOWN = 5,
    };
    static constexpr unsigned kDemoWait = 849;        // frames of the picture before a demo
    static constexpr unsigned kKnockoutTimer = 8162;  // the title timer after a knock-out ...
    static constexpr unsigned kDemoEnd = 8342;        // ... runs on to here, where the demo fades
    static constexpr int kDemoComLevel = 9;
    static constexpr int kMusicLoopMs = 9580;

    void load() override;
    bool update() override;
    void draw() const override;

    // A new demo: a fresh seed for both fields, two random characters, the count-down full.
    void startDemo();

    ImageRef titleBack, titleLogo, pressStartImage, backGround;
    SoundRef titleBgm, startSound;
    unsigned titleTimer = 0;  // frames since the picture (or the last demo) began
    // The demo round: its fields are the two demo players, its clock counts the demo's frames and
    // its count-down, its board holds the background, the watch and the count-down sounds.
    PlayRound round{2};
    int demoSeed = 0;
    bool demoIsCom1 = true, demoIsCom2 = true;
    int demoCharacter1 = 0, demoCharacter2 = 0;
    int demoComLevel1 = kDemoComLevel, demoComLevel2 = kDemoComLevel;
    State screenState = TITLE_SHOWING;
    // Fades in whenever the title is not leaving, also after the dips of its own between the
    // picture and the demo; done one black frame after leaving for the menu.
    ui::ScreenPhase phase{{.blackFrame = true}};

private:
    State state() const { return screenState; }
    void countdownStep(RoundEvents& events);
    void playStep();
    void backToPicture();

    int pressStartWidth = 0;
};
