/*
 * Loads, plays and frees the pictures and sounds of one field. The interface set stays across
 * rounds, while blocks and faces are replaced for each round through PlayerField::loadMedia and
 * dropped by releaseRound. Array positions are the contract with the drawing code and the sound
 * events, which pick pictures and sounds by index. Sounds asked for during play arrive as a bit
 * set that playEvents turns into playback.
 */
#include "field/field_media.h"

#include <cstdio>
#include <string>

#include "field/character_table.h"
#include "field/player_field.h"
#include "platform/kit.h"

namespace field {
namespace {

constexpr char kInterface[] = "Material/CG/InterFace/";
// The leading space stands for colour 0, so colours 1..5 index their letter directly.
constexpr char kColourLetters[] = " BRWGY";

std::string interfacePath(const std::string& name) { return kInterface + name; }

kit::OwnedImage loadPicture(const std::string& path) { return kit::OwnedImage(kit::loadImage(path.c_str())); }

template <std::size_t N>
void freeAll(std::array<kit::OwnedImage, N>& handles) {
    for (kit::OwnedImage& h : handles) h.reset();
}

}  // namespace

void FieldMedia::loadInterface(int playerNo) {
    releaseInterface();
    fieldBack = loadPicture(interfacePath("FieldBack.png"));
    fieldFrame = loadPicture(interfacePath("FieldFrame.png"));
    nextBack = loadPicture(interfacePath("NextBack.png"));
    nextFrame = loadPicture(interfacePath("NextFrame.png"));
    scoreBoard = loadPicture(interfacePath("ScoreBoard.png"));
    // Slot 0 is the bar without a colour letter; drawing also falls back on it for colours outside
    // 0..5.
    guideBar[0] = loadPicture(interfacePath("GuideBar.png"));
    for (int k = 1; k <= 5; ++k)
        guideBar[k] = loadPicture(interfacePath(std::string("GuideBar_") + kColourLetters[k] + ".png"));
    faceBack = loadPicture(interfacePath("FaceBack.png"));
    faceFrame = loadPicture(interfacePath("FaceFrame.png"));
    // The order must match the image indices in kCounterIcons: slot 0 is drawn for 1 unit, slot 1
    // for 10, slot 5 for 500.
    static constexpr const char* kCounters[6] = {"Counter_S.png",   "Counter_M.png",   "Counter_L5.png",
                                                 "Counter_L10.png", "Counter_L20.png", "Counter_L50.png"};
    for (int i = 0; i < 6; ++i) counter[i] = loadPicture(interfacePath(kCounters[i]));
    static constexpr const char* kHpBars[3] = {"HP_G.png", "HP_Y.png", "HP_R.png"};
    for (int i = 0; i < 3; ++i) hpBar[i] = loadPicture(interfacePath(kHpBars[i]));
    chainText = loadPicture(interfacePath("Rensa.png"));
    plusText = loadPicture(interfacePath("Plus.png"));
    // Colour k goes to effect[k - 1], since the empty colour has no effect; draw subtracts the
    // same 1. The 8 cells are the frames it steps through.
    for (int k = 1; k <= 5; ++k)
        kit::loadImageCells(interfacePath(std::string("Effect2_") + kColourLetters[k] + ".png").c_str(), 8, 1,
                            80, 80, effect[k - 1]);
    // Drawing picks red, green and yellow digits as slots 0, 1 and 3, so this order cannot change
    // alone.
    static constexpr const char* kDigits[5] = {"Num_R.png", "Num_G.png", "Num_B.png", "Num_Y.png",
                                               "Num_W.png"};
    for (int i = 0; i < 5; ++i)
        kit::loadImageCells(interfacePath(kDigits[i]).c_str(), 10, 1, 16, 22, digits[i]);
    kit::loadImageCells(interfacePath("MiniNum.png").c_str(), 10, 1, 10, 14, miniDigits);
    // The slots follow the Banner values used by draw, where 1 is game over and 4 is pause.
    static constexpr const char* kBanners[5] = {"Text_TimeUp.png", "Text_GameOver.png", "Text_Win.png",
                                                "Text_Lose.png", "Text_Pause.png"};
    for (int i = 0; i < 5; ++i) banner[i] = loadPicture(interfacePath(kBanners[i]));

    // Each position is the FieldSound value that play looks up; a reordered list would play the
    // wrong sounds.
    static constexpr const char* kSounds[6] = {"launch.wav",    "Erase.wav",   "Move.wav",
                                               "Explosion.wav", "Alert03.wav", "6813-33.wav"};
    const std::string se = "Material/Snd/SE/";
    for (int i = 0; i < 6; ++i) sounds[i].reset(kit::loadSound((se + kSounds[i]).c_str()));
    for (int n = 1; n <= 10; ++n)
        sounds[SoundChain1 + n - 1].reset(
            kit::loadSound((se + "Rensa" + std::to_string(n) + ".wav").c_str()));
    // Player 1 gets pan -500 and player 2 gets 500, so the two fields sound from opposite sides.
    // This has to follow the loading, as it needs the handles.
    for (const kit::OwnedSound& s : sounds) kit::setSoundPan(playerNo * 1000 - 1500, s.get());
}

void FieldMedia::loadBlocks(int pattern) {
    releaseBlocks();
    // Patterns 2 and 3 have no star pictures of their own and borrow those of pattern 1.
    const int starPattern = (pattern == 2 || pattern == 3) ? 1 : pattern;
    // Colour 0 (empty) has no picture: its handle stays -1 and draws nothing.
    char path[80];
    // Pattern 3 with k = 1 loads Block_B3.png but HoshiBlock_B1.png.
    for (int k = 1; k <= 5; ++k) {
        std::snprintf(path, sizeof path, "%sBlock_%c%d.png", kInterface, kColourLetters[k], pattern);
        blocks[k].reset(kit::loadImage(path));
        std::snprintf(path, sizeof path, "%sHoshiBlock_%c%d.png", kInterface, kColourLetters[k], starPattern);
        starBlocks[k].reset(kit::loadImage(path));
    }
}

void FieldMedia::loadCharacter(int character, int playerNo) {
    // An unknown character returns before anything is released, so the previous faces and name
    // stay in place.
    if (character < 0 || character >= kCharacterCount) return;
    releaseFaces();
    nameImage.reset();
    // Picture files are numbered by this table, not by the character index itself.
    const int nn = kPictureNumber[character];
    char path[80];
    const std::string normal = "Normal" + std::to_string(playerNo), lose = "Lose" + std::to_string(playerNo);
    characterPicturePath(path, sizeof path, nn, normal.c_str());
    // Ten by two gives 20 cells, the range 0..19 that faceCell runs through.
    kit::loadImageCells(path, 10, 2, 88, 88, faceNormal);
    characterPicturePath(path, sizeof path, nn, lose.c_str());
    kit::loadImageCells(path, 10, 2, 88, 88, faceLose);
    characterNamePath(path, sizeof path, nn);
    nameImage.reset(kit::loadImage(path));
}

// The name picture is kept until loadCharacter replaces it.
void FieldMedia::releaseRound() {
    releaseFaces();
    releaseBlocks();
}

void FieldMedia::play(FieldSound sound) const {
    if (!muted) kit::playSound(sounds[sound].get(), 1, 1);
}

bool FieldMedia::isPlaying(FieldSound sound) const { return kit::isSoundPlaying(sounds[sound].get()) == 1; }

void FieldMedia::playEvents(std::uint32_t events) const {
    // Bit n asks for sound n, so events = 5 plays sounds 0 and 2, lowest first. The set is passed
    // by value, so clearing it is up to the caller.
    for (int sound = 0; sound < kFieldSoundCount; ++sound) {
        if (!(events & (1u << sound))) continue;
        // The warning of arriving attack is not started again while it still sounds.
        if (sound == SoundAttackArrives && isPlaying(SoundAttackArrives)) continue;
        play(FieldSound(sound));
    }
}

void FieldMedia::releaseInterface() {
    for (Image* one : {&fieldBack, &fieldFrame, &nextBack, &nextFrame, &scoreBoard, &faceBack, &faceFrame,
                       &chainText, &plusText})
        one->reset();
    freeAll(guideBar);
    freeAll(counter);
    freeAll(hpBar);
    for (auto& e : effect) freeAll(e);
    for (auto& d : digits) freeAll(d);
    freeAll(miniDigits);
    freeAll(banner);
    for (kit::OwnedSound& s : sounds) s.reset();
}

void FieldMedia::releaseFaces() {
    freeAll(faceNormal);
    freeAll(faceLose);
}

void FieldMedia::releaseBlocks() {
    freeAll(blocks);
    freeAll(starBlocks);
}

}  // namespace field

// playerNo, blockPicture and character must be set beforehand, as they choose the files. Passing
// false keeps the interface already loaded and renews only blocks, faces and name.
void PlayerField::loadMedia(bool withInterface) {
    if (withInterface) media.loadInterface(playerNo);
    media.loadBlocks(blockPicture);
    media.loadCharacter(character, playerNo);
}

void PlayerField::releaseRoundImages() { media.releaseRound(); }
