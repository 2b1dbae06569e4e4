#include "field/field_media.h"

#include <cstdio>
#include <string>

#include "field/character_table.h"
#include "platform/kit.h"

namespace field {
namespace {

constexpr char kInterface[] = "Material/CG/InterFace/";
constexpr char kColourLetters[] = " BRWGY";

std::string interfacePath(const std::string& name) { return kInterface + name; }

void freeImage(int& handle) {
    if (handle >= 0) kit::deleteImage(handle);
    handle = -1;
}

template <std::size_t N>
void freeImages(std::array<int, N>& handles) {
    for (int& h : handles) freeImage(h);
}

template <std::size_t N>
void loadCells(const std::string& path, std::array<int, N>& out, int columns, int rows, int w, int h) {
    kit::loadImageCells(path.c_str(), int(N), columns, rows, w, h, out.data());
}

}  // namespace

FieldMedia::FieldMedia() {
    guideBar.fill(-1);
    counter.fill(-1);
    hpBar.fill(-1);
    for (auto& e : effect) e.fill(-1);
    for (auto& d : digits) d.fill(-1);
    miniDigits.fill(-1);
    banner.fill(-1);
    sounds.fill(-1);
    blocks.fill(-1);
    starBlocks.fill(-1);
    faceNormal.fill(-1);
    faceLose.fill(-1);
}

FieldMedia::~FieldMedia() {
    releaseInterface();
    releaseRound();
    freeImage(nameImage);
}

void FieldMedia::loadInterface(int playerNo) {
    releaseInterface();
    fieldBack = kit::loadImage(interfacePath("FieldBack.png").c_str());
    fieldFrame = kit::loadImage(interfacePath("FieldFrame.png").c_str());
    nextBack = kit::loadImage(interfacePath("NextBack.png").c_str());
    nextFrame = kit::loadImage(interfacePath("NextFrame.png").c_str());
    scoreBoard = kit::loadImage(interfacePath("ScoreBoard.png").c_str());
    guideBar[0] = kit::loadImage(interfacePath("GuideBar.png").c_str());
    for (int k = 1; k <= 5; ++k)
        guideBar[k] = kit::loadImage(interfacePath(std::string("GuideBar_") + kColourLetters[k] + ".png").c_str());
    faceBack = kit::loadImage(interfacePath("FaceBack.png").c_str());
    faceFrame = kit::loadImage(interfacePath("FaceFrame.png").c_str());
    static constexpr const char* kCounters[6] = {"Counter_S.png",   "Counter_M.png",   "Counter_L5.png",
                                                 "Counter_L10.png", "Counter_L20.png", "Counter_L50.png"};
    for (int i = 0; i < 6; ++i) counter[i] = kit::loadImage(interfacePath(kCounters[i]).c_str());
    static constexpr const char* kHpBars[3] = {"HP_G.png", "HP_Y.png", "HP_R.png"};
    for (int i = 0; i < 3; ++i) hpBar[i] = kit::loadImage(interfacePath(kHpBars[i]).c_str());
    chainText = kit::loadImage(interfacePath("Rensa.png").c_str());
    plusText = kit::loadImage(interfacePath("Plus.png").c_str());
    for (int k = 1; k <= 5; ++k)
        loadCells(interfacePath(std::string("Effect2_") + kColourLetters[k] + ".png"), effect[k - 1], 8, 1, 80, 80);
    static constexpr const char* kDigits[5] = {"Num_R.png", "Num_G.png", "Num_B.png", "Num_Y.png", "Num_W.png"};
    for (int i = 0; i < 5; ++i) loadCells(interfacePath(kDigits[i]), digits[i], 10, 1, 16, 22);
    loadCells(interfacePath("MiniNum.png"), miniDigits, 10, 1, 10, 14);
    static constexpr const char* kBanners[5] = {"Text_TimeUp.png", "Text_GameOver.png", "Text_Win.png",
                                                "Text_Lose.png", "Text_Pause.png"};
    for (int i = 0; i < 5; ++i) banner[i] = kit::loadImage(interfacePath(kBanners[i]).c_str());

    static constexpr const char* kSounds[6] = {"launch.wav", "Erase.wav",   "Move.wav",
                                               "Explosion.wav", "Alert03.wav", "6813-33.wav"};
    const std::string se = "Material/Snd/SE/";
    for (int i = 0; i < 6; ++i) sounds[i] = kit::loadSound((se + kSounds[i]).c_str());
    for (int n = 1; n <= 10; ++n)
        sounds[SoundChain1 + n - 1] = kit::loadSound((se + "Rensa" + std::to_string(n) + ".wav").c_str());
    for (int s : sounds) kit::setSoundPan(playerNo * 1000 - 1500, s);
}

void FieldMedia::loadBlocks(int pattern) {
    releaseBlocks();
    // Patterns 2 and 3 have no star pictures of their own and borrow those of pattern 1.
    const int starPattern = (pattern == 2 || pattern == 3) ? 1 : pattern;
    // Colour 0 (empty) has no picture: its handle stays -1 and draws nothing.
    blocks[0] = -1;
    starBlocks[0] = -1;
    char path[80];
    for (int k = 1; k <= 5; ++k) {
        std::snprintf(path, sizeof path, "%sBlock_%c%d.png", kInterface, kColourLetters[k], pattern);
        blocks[k] = kit::loadImage(path);
        std::snprintf(path, sizeof path, "%sHoshiBlock_%c%d.png", kInterface, kColourLetters[k], starPattern);
        starBlocks[k] = kit::loadImage(path);
    }
}

void FieldMedia::loadCharacter(int character, int playerNo) {
    if (character < 0 || character >= kCharacterCount) return;
    releaseFaces();
    freeImage(nameImage);
    const int nn = kPictureNumber[character];
    char path[80];
    std::snprintf(path, sizeof path, "Material/CG/Character/D%02d_Normal%d.png", nn, playerNo);
    kit::loadImageCells(path, 20, 10, 2, 88, 88, faceNormal.data());
    std::snprintf(path, sizeof path, "Material/CG/Character/D%02d_Lose%d.png", nn, playerNo);
    kit::loadImageCells(path, 20, 10, 2, 88, 88, faceLose.data());
    std::snprintf(path, sizeof path, "Material/CG/Character/CharaName%02d_S.png", nn);
    nameImage = kit::loadImage(path);
}

void FieldMedia::releaseRound() {
    releaseFaces();
    releaseBlocks();
}

void FieldMedia::play(FieldSound sound) const { kit::playSound(sounds[sound], 1, 1); }

bool FieldMedia::isPlaying(FieldSound sound) const { return kit::isSoundPlaying(sounds[sound]) == 1; }

void FieldMedia::releaseInterface() {
    freeImage(fieldBack);
    freeImage(fieldFrame);
    freeImage(nextBack);
    freeImage(nextFrame);
    freeImage(scoreBoard);
    freeImages(guideBar);
    freeImage(faceBack);
    freeImage(faceFrame);
    freeImages(counter);
    freeImages(hpBar);
    freeImage(chainText);
    freeImage(plusText);
    for (auto& e : effect) freeImages(e);
    for (auto& d : digits) freeImages(d);
    freeImages(miniDigits);
    freeImages(banner);
    for (int& s : sounds) {
        if (s >= 0) kit::deleteSound(s);
        s = -1;
    }
}

void FieldMedia::releaseFaces() {
    freeImages(faceNormal);
    freeImages(faceLose);
}

void FieldMedia::releaseBlocks() {
    freeImages(blocks);
    freeImages(starBlocks);
}

}  // namespace field
