// One-player play (endless and three-minute score attack): a count-down, one field, the watch and
// three statistics, a pause menu, and the hand-over of the result to the ranking and game over.
#pragma once

#include "data/resource_handles.h"
#include "match/play_round.h"
#include "match/replay_recorder.h"
#include "ui/fade.h"
#include "ui/scene.h"

// The three statistics beside the field: blocks erased, the longest chain and the speed level.
void drawOnePlayerStats(int erased, int maxChain, int playFrames, int font);

class C_1Player_Play : public C_Scene {
public:
    static constexpr int kScoreAttackFrames = PlayRound::kTimedRoundFrames;

    C_1Player_Play();
    void load() override;
    bool update() override;
    void draw() const override;

    PlayRound round{1};
    int seed = 0;
    bool timed = false;
    int character = 0;
    int erasedShown = 0;
    ImageRef timeUpText, gameOverText;
    ReplayRecorder recorder;
    // Fades in over the count-down and out once the round is left.
    ui::ScreenPhase phase;
    kit::OwnedFont largeFont;  // 20 pixels, loaded with the stage

private:
    PlayState state() const { return round.phase; }
    bool updateScreen();
    void updatePaused();
    // The end was confirmed: the result goes to the shared settings, the rankings and the replay.
    void finishRound(const RoundStanding& standing);
};
