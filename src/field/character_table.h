// The eleven characters' gameplay data (plus the random entry 11): chain tables, star biases,
// face frame lengths and picture numbers, indexed by character number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>

namespace field {

inline constexpr int kCharacterCount = 12;   // 0..10 and the random entry 11
inline constexpr int kRandomCharacter = 11;  // the random cell of the character grid
inline constexpr int kChainSteps = 20;

using ChainTable = std::array<int, kChainSteps>;

// Points base per chain step with abilities off, and for characters 0 and 11 with them on.
inline constexpr ChainTable kPlainChainTable = {60,  120, 180, 240, 300, 360, 420,  480,  540,  600,
                                                660, 720, 780, 840, 900, 960, 1020, 1080, 1140, 1200};

// Points base per chain step with abilities on.
inline constexpr std::array<ChainTable, kCharacterCount> kChainTables = {{
    kPlainChainTable,
    {60, 100, 135, 170, 215, 260, 310, 360, 410, 465, 515, 570, 625, 680, 735, 790, 850, 910, 970, 1030},
    {50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700, 750, 800, 850, 900, 950, 1000},
    {50, 100, 160, 230, 300, 370, 440, 510, 580, 650, 720, 790, 860, 930, 1000, 1070, 1140, 1210, 1280, 1350},
    {60, 120, 180, 235, 295, 350, 410, 470, 525, 585, 640, 700, 755, 815, 870, 930, 985, 1045, 1100, 1160},
    {70, 140, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700, 750, 800, 850, 900, 950, 1000, 1050},
    {60, 110, 160, 210, 265, 320, 385, 450, 520, 590, 660, 725, 790, 855, 920, 985, 1045, 1110, 1170, 1230},
    {60, 130, 165, 265, 270, 400, 370, 535, 475, 670, 580, 810, 685, 1885, 790, 1080, 890, 1215, 1070, 1200},
    {65, 130, 195, 260, 320, 375, 430, 485, 545, 600, 660, 720, 775, 835, 890, 945, 1000, 1055, 1110, 1165},
    {50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700, 750, 800, 850, 900, 950, 1000},
    {55, 110, 165, 220, 280, 345, 410, 475, 535, 600, 660, 720, 785, 845, 910, 975, 1040, 1105, 1170, 1235},
    kPlainChainTable,
}};

// Change to the star interval (new bottom-row blocks between stars) with abilities on.
inline constexpr std::array<int, kCharacterCount> kStarBias = {0, -28, 14, 0, 0, 0, 0, 0, 28, 0, -14, 0};

// Frames per face cell by face state (normal, danger, and two unused values).
// clang-format off
inline constexpr std::array<std::array<int, 4>, kCharacterCount> kFaceFrameLengths = {{
    {5, 5, 3, 6}, {5, 6, 6, 6}, {5, 6, 6, 6}, {3, 6, 6, 6}, {6, 6, 6, 6}, {5, 5, 6, 6},
    {4, 6, 6, 6}, {4, 6, 6, 6}, {6, 6, 6, 6}, {4, 4, 6, 6}, {7, 7, 6, 6}, {6, 6, 6, 6},
}};
// clang-format on

// The two-digit number in the character's picture file names.
inline constexpr std::array<int, kCharacterCount> kPictureNumber = {1, 2, 3, 4, 5, 6, 7, 8, 14, 15, 13, 13};

// Characters with an ability.
inline constexpr int kStarBonusCharacter = 1;
inline constexpr int kCounterAttackCharacter = 2;
inline constexpr int kSecondColourCharacter = 4;
inline constexpr int kRecolourCharacter = 6;
inline constexpr int kLastStandCharacter = 9;

// A character's pictures are files numbered by picture number (kPictureNumber; the random cell's
// are 00): D<nn>_<kind>.png (portraits and face cells: "Normal1", "Lose2", "Rand"...) and
// CharaName<nn>_S.png (the name).
inline void characterPicturePath(char* path, std::size_t size, int pictureNumber, const char* kind) {
    std::snprintf(path, size, "Material/CG/Character/D%02d_%s.png", pictureNumber, kind);
}
inline void characterNamePath(char* path, std::size_t size, int pictureNumber) {
    std::snprintf(path, size, "Material/CG/Character/CharaName%02d_S.png", pictureNumber);
}

}  // namespace field
