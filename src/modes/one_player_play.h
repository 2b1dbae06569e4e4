// One-player play (endless and three-minute score attack): a count-down, one field, the watch and
// three statistics, a pause menu, and the hand-over of the result to the ranking and game over.
#pragma once

#include "app/scene.h"
#include "data/resource_handles.h"
#include "field/player_field.h"
#include "modes/pause_menu.h"
#include "modes/play_sounds.h"
#include "modes/play_watch.h"

class C_1Player_Play : public C_Scene {
public:
    // Screen states beyond the shared 0 (count-down) and 1 (playing).
    enum : int {
        STATE_COUNTDOWN = 0,
        STATE_PLAYING = 1,
        STATE_PAUSED = 2,
        STATE_ENDED = 3,
        STATE_LEAVING_TO_GAME_OVER = -1,
        STATE_LEAVING_FROM_PAUSE = -2
    };
    static constexpr int kScoreAttackFrames = 10800;  // three minutes
    static constexpr int kCountdownFrames = 240;

    C_1Player_Play();
    ~C_1Player_Play() override;
    void load() override;
    bool update() override;
    void draw() override;

    PlayerField field;
    int seed = 0;
    int playFrames = 0;
    bool timed = false;
    int countdown = 0;
    PauseMenu pauseMenu;
    int character = 0;
    int erasedShown = 0;
    PlaySounds sounds;
    ImageRef background, timeUpText, gameOverText;
    PlayWatch watch;

private:
    void updatePlaying();
    void updatePaused();
    void updateEnded();
    void controls();
    void raiseMaxChain() const;
};
