// Two-player play (survival, versus, free COM battle): two fields with the attack exchange, the
// watch, the players' labels and the survival round, a pause menu for either player, and the
// hand-over of each round to the result or game-over screen. Survival plays its rounds one after
// another on the same screen object.
#pragma once

#include "match/play_round.h"
#include "match/replay_recorder.h"
#include "ui/fade.h"
#include "ui/scene.h"

// The players' labels under the fields ("1P", "2P" or the COM level) and the survival round.
void drawTwoPlayerLabels(int mode, int comLevel, int roundNumber, int font);

class C_2Player_Play : public C_Scene {
public:
    // A random survival opponent never repeats the previous one; before the first it counts as 8.
    static constexpr int kNoPreviousOpponent = 8;

    C_2Player_Play();
    void load() override;
    bool update() override;
    void draw() const override;

    PlayRound round{2};
    int seed = 0;
    bool com1 = false, com2 = false;
    int character1 = 0, character2 = 0;
    int previousOpponent = kNoPreviousOpponent;
    int level1 = 0, level2 = 0;
    int handicap1 = 0, handicap2 = 0;
    int earlierFrames = 0;
    int savedComLevel = 0;
    bool stageLoaded = false;  // music, pictures, watch and font of this screen are loaded
    ReplayRecorder recorder;
    // Fades in over the count-down and out once the round is left.
    ui::ScreenPhase phase;
    kit::OwnedFont largeFont;  // 20 pixels, loaded with the stage

    // After a survival win: the opponent's level rises with the wins (levels above 9 unlock
    // for the menus as it climbs past them).
    void raiseSurvivalComLevel();

private:
    PlayState state() const { return round.phase; }
    bool updateScreen();
    bool survivalGoesOn() const;
    // Each player's buttons from their joypad or keys (a COM's are none).
    RoundButtons playButtons() const;
    void updatePaused();
    // The end was confirmed: the result goes to the shared settings, the rankings and the replay.
    void finishRound(const RoundStanding& standing);
    bool updateLeaving();
    ButtonSource source(int playerNo) const;
};
