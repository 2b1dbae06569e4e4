// Two-player play (survival, versus, free COM battle): two fields with the attack exchange, the
// watch, the players' labels and the survival round, a pause menu for either player, and the
// hand-over of each round to the result or game-over screen. Survival plays its rounds one after
// another on the same screen object.
#pragma once

#include "app/scene.h"
#include "data/resource_handles.h"
#include "field/player_field.h"
#include "modes/pause_menu.h"
#include "modes/play_controls.h"
#include "modes/play_sounds.h"
#include "modes/play_watch.h"

class C_2Player_Play : public C_Scene {
public:
    enum : int {
        STATE_COUNTDOWN = 0,
        STATE_PLAYING = 1,
        STATE_PAUSED = 2,
        STATE_ENDED = 3,
        STATE_LEAVING_AFTER_ROUND = -1,
        STATE_LEAVING_FROM_PAUSE = -2
    };
    static constexpr int kCountdownFrames = 240;
    // A random survival opponent never repeats the previous one; before the first it counts as 8.
    static constexpr int kNoPreviousOpponent = 8;

    C_2Player_Play();
    ~C_2Player_Play() override;
    void load() override;
    bool update() override;
    void draw() override;

    PlayerField field1, field2;
    int seed = 0;
    bool com1 = false, com2 = false;
    int character1 = 0, character2 = 0;
    int previousOpponent = kNoPreviousOpponent;
    int level1 = 0, level2 = 0;
    int handicap1 = 0, handicap2 = 0;
    int playFrames = 0;
    int earlierFrames = 0;
    int savedComLevel = 0;
    int countdown = 0;
    PauseMenu pauseMenu;
    int pauser = 0;
    PlaySounds sounds;
    ImageRef background;
    PlayWatch watch;

    // After a survival win: the opponent's level rises with the wins (levels above 9 unlock
    // for the menus as it climbs past them).
    void raiseSurvivalComLevel();

private:
    bool survivalGoesOn() const;
    void updateStopped();
    void updatePlaying();
    void updatePaused();
    void updateEnded();
    bool updateLeaving();
    void controls(PlayerField& field, ButtonSource source, int playerNo);
    void raiseMaxChain() const;
    ButtonSource playerSource(int playerNo) const;
};
