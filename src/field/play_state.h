// The play screens' state numbers, which the field reads to know whether play runs, is paused
// or is over; the title demonstration uses the same numbers.
#pragma once

enum PlayState : int {
    PLAY_COUNTDOWN = 0,
    PLAY_RUNNING = 1,
    PLAY_PAUSED = 2,
    PLAY_ENDED = 3,
    PLAY_LEAVING = -1,             // the round is over and the screen fades out
    PLAY_LEAVING_FROM_PAUSE = -2,  // a choice of the pause menu fades the screen out
};

// Which step the fields' rules ran in a frame: play, or a frame outside play (count-down, after
// the end); none while paused. The faces animate by it, each step at its own pace.
enum class FieldStep : unsigned char { None, Playing, Stopped };

// The round has been decided (its banners show).
constexpr bool roundOver(PlayState state) { return state == PLAY_ENDED || state == PLAY_LEAVING; }
