/*
 * Loads a play screen's music and effects into handles and plays the effects from a bit mask.
 * Loading must come before play, which finds each handle by its bit's position.
 */
#include "match/play_sounds.h"

#include "data/music_choice.h"

void PlaySounds::load(int bgmNumber_, bool withTimeOver) {
    PlayMusic chosen = startPlayMusic(bgmNumber_);
    bgmNumber = chosen.number;
    music = std::move(chosen.sound);
    loadCountdown();
    pause = makeSound("Material/Snd/SE/Pause.wav");
    if (withTimeOver) timeOver = makeSound("Material/Snd/SE/TimeOver.wav");
    move = makeSound("Material/Snd/SE/Move.wav");
    leave = makeSound("Material/Snd/SE/Rensa1.wav");
}

void PlaySounds::loadCountdown() {
    countTick = makeSound("Material/Snd/SE/Count321.wav");
    countStart = makeSound("Material/Snd/SE/Count0.wav");
}

void PlaySounds::play(unsigned sounds) const {
    // In the order of RoundSound's bits: tick, start, pause, time over.
    const SoundRef* bySound[4] = {&countTick, &countStart, &pause, &timeOver};
    // Several sounds can start in one frame: a mask of 5 has bits 0 and 2 set, so the tick and the
    // pause sound both play.
    for (unsigned bit = 0; bit < 4; ++bit)
        if (sounds & (1u << bit)) playHeldSound(*bySound[bit], 1);
}
