// The pictures and sounds one field draws and plays, owned as kit handles.
#pragma once

#include <array>
#include <cstdint>

#include "platform/kit.h"

namespace field {

// The field's sound effects, in loading order.
enum FieldSound : int {
    SoundLaunch,
    SoundErase,
    SoundMove,
    SoundExplosion,
    SoundAlert,
    SoundAttackArrives,
    SoundChain1,  // SoundChain1 + n - 1 is the sound of chain step n, up to 10
    kFieldSoundCount = SoundChain1 + 10
};

// Every kit handle of one field.
class FieldMedia {
public:
    // Interface pictures and sound effects; the sounds are panned to the player's side.
    void loadInterface(int playerNo);
    // Normal and star block pictures of block pattern 1..6.
    void loadBlocks(int pattern);
    // Face animation cells and name picture of a character 0..11 (other numbers load nothing).
    void loadCharacter(int character, int playerNo);
    // Frees the face cells and the block pictures, which every round loads again.
    void releaseRound();

    void play(FieldSound sound) const;
    bool isPlaying(FieldSound sound) const;
    // The sounds of one frame of the field's rules, one bit a FieldSound, in enum order.
    void playEvents(std::uint32_t events) const;

    bool muted = false;  // a replay running frames it does not show plays none of their sounds

    using Image = kit::OwnedImage;
    Image fieldBack, fieldFrame, nextBack, nextFrame, scoreBoard;
    std::array<Image, 6> guideBar;  // by colour 0..5
    Image faceBack, faceFrame;
    std::array<Image, 6> counter;  // S, M, L5, L10, L20, L50
    std::array<Image, 3> hpBar;    // G, Y, R
    Image chainText, plusText;
    std::array<std::array<Image, 8>, 5> effect;   // by colour 1..5, eight cells each
    std::array<std::array<Image, 10>, 5> digits;  // R, G, B, Y, W
    std::array<Image, 10> miniDigits;
    std::array<Image, 5> banner;  // TimeUp, GameOver, Win, Lose, Pause
    std::array<kit::OwnedSound, kFieldSoundCount> sounds;
    std::array<Image, 6> blocks;      // by colour 0..5
    std::array<Image, 6> starBlocks;  // by colour 0..5
    std::array<Image, 20> faceNormal;
    std::array<Image, 20> faceLose;
    Image nameImage;

private:
    void releaseInterface();
    void releaseFaces();
    void releaseBlocks();
};

}  // namespace field
