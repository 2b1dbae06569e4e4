// The music and the screen's own sound effects of a play screen (the fields play theirs).
#pragma once

#include "data/resource_handles.h"

class PlaySounds {
public:
    // Starts the play music of `bgmNumber` (a random pick when asked) and loads the effects;
    // the time-over sound only for the one-player screen.
    void load(int bgmNumber, bool withTimeOver);
    // The count-down's tick and start sounds alone (a round without music or pause).
    void loadCountdown();
    // The round's sounds of a frame (RoundSound bits).
    void play(unsigned sounds) const;

    int bgmNumber = 0;  // the track actually playing
    SoundRef music, countTick, countStart, pause, timeOver, move, leave;
};
