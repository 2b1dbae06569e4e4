// The game's sound effects: each synthesised from its own recipe into a short mono clip.
#pragma once

#include <string_view>
#include <vector>

namespace forge::audio {

// One effect: its file name under Snd/SE, its recipe and the peak it is scaled to (dBFS).
struct EffectEntry {
    std::string_view file;
    std::vector<float> (*make)(int variant);
    int variant;  // the chain step for the Rensa sounds, else 0
    double peakDb;
};

std::vector<float> makeLaunch(int);
std::vector<float> makeErase(int);
std::vector<float> makeMove(int);
std::vector<float> makeExplosion(int);
std::vector<float> makeAlert(int);
std::vector<float> makeAttackArrival(int);
std::vector<float> makeChain(int step);
std::vector<float> makeCountTick(int);
std::vector<float> makeCountGo(int);
std::vector<float> makePause(int);
std::vector<float> makeTimeOver(int);
std::vector<float> makeCharaCursor(int);
std::vector<float> makeDecision(int);
std::vector<float> makeLogo(int);

// Every effect file the game loads.
inline constexpr EffectEntry kEffects[] = {
    {"launch.wav", makeLaunch, 0, -6.0},
    {"Erase.wav", makeErase, 0, -4.0},
    {"Move.wav", makeMove, 0, -10.0},
    {"Explosion.wav", makeExplosion, 0, -2.0},
    {"Alert03.wav", makeAlert, 0, -6.0},
    {"6813-33.wav", makeAttackArrival, 0, -3.0},
    {"Rensa1.wav", makeChain, 1, -5.0},
    {"Rensa2.wav", makeChain, 2, -5.0},
    {"Rensa3.wav", makeChain, 3, -5.0},
    {"Rensa4.wav", makeChain, 4, -5.0},
    {"Rensa5.wav", makeChain, 5, -4.5},
    {"Rensa6.wav", makeChain, 6, -4.5},
    {"Rensa7.wav", makeChain, 7, -4.0},
    {"Rensa8.wav", makeChain, 8, -4.0},
    {"Rensa9.wav", makeChain, 9, -3.5},
    {"Rensa10.wav", makeChain, 10, -3.5},
    {"Count321.wav", makeCountTick, 0, -6.0},
    {"Count0.wav", makeCountGo, 0, -4.0},
    {"Pause.wav", makePause, 0, -6.0},
    {"TimeOver.wav", makeTimeOver, 0, -4.0},
    {"CharaSelect.wav", makeCharaCursor, 0, -8.0},
    {"Decision.wav", makeDecision, 0, -6.0},
    {"logoSe.wav", makeLogo, 0, -4.0},
};

// Scales `clip` to the peak `peakDb` and softens its first and last milliseconds, so it starts and
// ends at silence.
void finishEffect(std::vector<float>& clip, double peakDb);

}  // namespace forge::audio
