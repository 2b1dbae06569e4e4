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

bool PlaySounds::stepCountdown(int& countdown) const {
    countdown -= 1;
    if (countdown <= 0) {
        countdown = 0;
        playHeldSound(countStart, 1);
        return true;
    }
    if (countdown % 60 == 0) playHeldSound(countTick, 1);
    return false;
}
