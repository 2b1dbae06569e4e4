// Where a field draws each of its elements, and the shake of the field after a chain step, an
// arriving attack or a knock-out. Positions depend on the player number p (1 or 2).
#pragma once

#include <array>

namespace field::layout {

// A screen position whose x moves by `perPlayer` pixels for each player number.
struct Place {
    int x0, perPlayer, y;
    constexpr int x(int p) const { return perPlayer * p + x0; }
};

// The side panels (face, HP, NEXT) lie between the two field columns.
inline constexpr Place kFaceBack{103, 112, 205};
inline constexpr Place kFace{108, 112, 210};
inline constexpr Place kName{108, 112, 298};
inline constexpr Place kHpBar{103, 112, 333};
inline constexpr Place kHpDigits{177, 112, 344};  // least significant digit
inline constexpr Place kNextBack{71, 144, 35};
inline constexpr Place kNextBlocks{91, 144, 55};
inline constexpr int kNextBlockPitch = 50;

// The field column; the second player's lies 417 pixels to the right.
inline constexpr int kFieldPitch = 417;
inline constexpr Place kFieldBack{-402, kFieldPitch, 35};
inline constexpr Place kScoreBoard{-402, kFieldPitch, 0};
inline constexpr Place kScoreDigits{-276, kFieldPitch, 6};  // least significant digit
inline constexpr Place kGrid{-397, kFieldPitch, 111};       // cell (0, 0) with nothing risen
inline constexpr Place kLauncher{-397, kFieldPitch, 75};
inline constexpr Place kBanner{-397, kFieldPitch, 150};
inline constexpr Place kEffect{-424, kFieldPitch, 85};  // effect of cell (0, 0): 80 x 80 centred on the block
inline constexpr int kRiseShadeRight = -215;            // kFieldPitch * p + this
inline constexpr int kRiseShadeBottom = 475;
inline constexpr int kRiseShadeOpacity = 128;

// Attack counters run from x 417p - 396 (kFieldPitch * p + offset) while the offset stays below -216.
inline constexpr int kCounterStart = -396;
inline constexpr int kCounterEnd = -216;
inline constexpr int kCounterY = 44;

// Chain text, relative to X = 417p + 26 * column + shift and Y = 26 * row - risePixels.
inline constexpr int kChainCountX = -416, kChainCountY = 104;
inline constexpr int kStepPointsX = -360, kStepPointsY = 128;
inline constexpr int kRensaX = -401, kRensaY = 106;
inline constexpr int kPlusX = -417, kPlusY = 128;
inline constexpr int kChainShiftAtLeftEdge = 15;  // two-digit chains in column 0 stay on screen

inline constexpr int kBlockPitch = 26;
inline constexpr int kDigitPitch = 16;
inline constexpr int kMiniDigitPitch = 10;

// Shake by m = fxClock mod 60 for m = 0..19: a chain step or an attack fades from 5 pixels.
inline constexpr std::array<int, 20> kShake = {0, 5,  0, -5, 0, 4,  0, -4, 0, 3,
                                               0, -3, 0, 2,  0, -2, 0, 1,  0, -1};
// Shake by -m for m = -1..-19 (the knock-out clock starts at -20): twice as hard.
inline constexpr std::array<int, 20> kKnockoutShake = {0, -6, 0, 6,  0, -7, 0, 7,   0, -8,
                                                       0, 8,  0, -9, 0, 9,  0, -10, 0, 10};

// Horizontal shake of the field for its effect clock.
constexpr int shakeOffset(int fxClock) {
    const int m = fxClock % 60;  // keeps the sign of the clock
    if (m >= 0) return m < 20 ? kShake[m] : 0;
    return -m < 20 ? kKnockoutShake[-m] : 0;
}

static_assert(shakeOffset(1) == 5 && shakeOffset(19) == -1 && shakeOffset(2) == 0 && shakeOffset(21) == 0);
static_assert(shakeOffset(-19) == 10 && shakeOffset(-17) == -10 && shakeOffset(-1) == -6 &&
              shakeOffset(-3) == 6);
static_assert(shakeOffset(61) == 5 && shakeOffset(-20) == 0);

}  // namespace field::layout
