// The pictures and sounds one field draws and plays, as plain kit handles that it owns.
#pragma once

#include <array>

namespace field {

// The field's sound effects, in loading order.
enum FieldSound : int {
    SoundLaunch, SoundErase, SoundMove, SoundExplosion, SoundAlert, SoundAttackArrives,
    SoundChain1,  // SoundChain1 + n - 1 is the sound of chain step n, up to 10
    kFieldSoundCount = SoundChain1 + 10
};

// Owns every kit handle of one field; each handle is freed exactly once.
class FieldMedia {
public:
    FieldMedia();
    FieldMedia(const FieldMedia&) = delete;
    FieldMedia& operator=(const FieldMedia&) = delete;
    ~FieldMedia();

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

    int fieldBack = -1, fieldFrame = -1, nextBack = -1, nextFrame = -1, scoreBoard = -1;
    std::array<int, 6> guideBar;  // by colour 0..5
    int faceBack = -1, faceFrame = -1;
    std::array<int, 6> counter;  // S, M, L5, L10, L20, L50
    std::array<int, 3> hpBar;    // G, Y, R
    int chainText = -1, plusText = -1;
    std::array<std::array<int, 8>, 5> effect;  // by colour 1..5, eight cells each
    std::array<std::array<int, 10>, 5> digits;  // R, G, B, Y, W
    std::array<int, 10> miniDigits;
    std::array<int, 5> banner;  // TimeUp, GameOver, Win, Lose, Pause
    std::array<int, kFieldSoundCount> sounds;
    std::array<int, 6> blocks;      // by colour 0..5
    std::array<int, 6> starBlocks;  // by colour 0..5
    std::array<int, 20> faceNormal;
    std::array<int, 20> faceLose;
    int nameImage = -1;

private:
    void releaseInterface();
    void releaseFaces();
    void releaseBlocks();
};

}  // namespace field
