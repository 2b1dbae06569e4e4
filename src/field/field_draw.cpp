// Drawing of a field: panels, blocks, effects, counters, chain text and banners, in layout order.
#include <algorithm>

#include "field/field_layout.h"
#include "field/player_field.h"
#include "platform/kit.h"

using namespace field;
using namespace field::layout;

namespace {

constexpr int kScoreCap = 99999999;
constexpr int kScoreStep = 48;
constexpr int kChainCap = 99;
constexpr int kStepPointsCap = 999999;

// Indices into FieldMedia's arrays.
enum Digits { DigitsRed = 0, DigitsGreen = 1, DigitsYellow = 3 };
enum Banner { BannerGameOver = 1, BannerWin = 2, BannerLose = 3, BannerPause = 4 };
enum HpBar { HpGreen = 0, HpYellow = 1 };

// One kind of attack counter icon: the attack units it stands for, its picture, its width.
struct CounterIcon {
    int units;
    int image;  // index into FieldMedia::counter (S, M, L5, L10, L20, L50)
    int advance;
};
inline constexpr std::array<CounterIcon, 6> kCounterIcons = {{
    {500, 5, 18},
    {200, 4, 18},
    {100, 3, 18},
    {50, 2, 18},
    {10, 1, 18},
    {1, 0, 9},
}};
// The counter climbs by the largest of these steps (in units) that the gap to the pile exceeds, else by 1.
inline constexpr std::array<int, 5> kCountUpSteps = {500, 200, 100, 50, 10};

int colourIndex(int colour) { return (colour >= 0 && colour <= 5) ? colour : 0; }

void image(int x, int y, const kit::OwnedImage& picture) { kit::drawImage(x, y, picture.get(), 1); }

// Draws `value` right to left from x, least significant digit first, without leading zeros.
template <std::size_t N>
void drawNumber(int value, int maxDigits, int x, int y, int pitch,
                const std::array<kit::OwnedImage, N>& cells) {
    for (int i = 0; i < maxDigits; ++i) {
        image(x - pitch * i, y, cells[value % 10]);
        value /= 10;
        if (value == 0) break;
    }
}

}  // namespace

void PlayerField::animate(FieldStep step) {
    const int length = faceFrameLengths[std::clamp(faceState, 0, 3)];
    if (step == FieldStep::Playing) {
        if (++faceFrameCounter >= length) {
            faceCell = (faceCell + 1) % 20;
            faceFrameCounter = 0;
        }
        if (++blinkClock >= 60) blinkClock = 0;
    } else if (step == FieldStep::Stopped) {
        // Outside play a cell lasts one frame longer and the blink one more.
        if (faceFrameCounter < length) {
            ++faceFrameCounter;
        } else {
            faceCell = (faceCell + 1) % 20;
            faceFrameCounter = 0;
        }
        if (++blinkClock > 60) blinkClock = 0;
    }
}

void PlayerField::present(PlayState screenState) {
    const bool paused = screenState == PLAY_PAUSED;
    const bool touching = !topRowEmpty();

    // The face in danger picks the losing animation.
    faceState = (chain < 1 && touching && !(roundOver(screenState) && hp > 0)) ? 1 : 0;

    // Score: the display runs towards the score by 48 a frame.
    int& shown = shownScore[0];
    if (!paused) {
        if (shown < score)
            shown = std::min(shown + kScoreStep, score);
        else if (shown > score)
            shown = std::max(shown - kScoreStep, score);
        shown = std::min(shown, kScoreCap);
        shownScore[1] = shown;
    }

    // Attack counter: this frame shows the count so far, which then climbs towards the pile.
    drawnIncoming = shownIncoming;
    if (!paused) {
        const int R = std::max(1, rules.attackRate);
        const int gap = (incoming - shownIncoming) / R;
        if (shownIncoming < incoming) {
            int step = 1;
            for (int units : kCountUpSteps)
                if (gap > units) {
                    step = units;
                    break;
                }
            shownIncoming = std::min(shownIncoming + R * step, incoming);
        } else if (shownIncoming > incoming) {
            shownIncoming = std::max(shownIncoming - 5 * R, incoming);
        }
    }
}

void PlayerField::draw(PlayState screenState) const {
    const FieldMedia& m = media;
    const int p = playerNo;
    const bool paused = screenState == PLAY_PAUSED;
    const int shake = shakeOffset(fxClock);
    const bool touching = !topRowEmpty();

    const int cell = std::clamp(faceCell, 0, 19);
    image(kFaceBack.x(p), kFaceBack.y, m.faceBack);
    image(kFaceBack.x(p), kFaceBack.y, m.faceFrame);
    image(kFace.x(p), kFace.y, faceState ? m.faceLose[cell] : m.faceNormal[cell]);
    image(kName.x(p), kName.y, m.nameImage);

    image(kFieldBack.x(p) + shake, kFieldBack.y, m.fieldBack);
    image(kNextBack.x(p), kNextBack.y, m.nextBack);
    image(kScoreBoard.x(p), kScoreBoard.y, m.scoreBoard);

    const int gridX = kGrid.x(p) + shake;
    if (!paused) {
        image(gridX + kBlockPitch * cursorColumn, kGrid.y, m.guideBar[colourIndex(nextQueue[0])]);

        for (int col = 0; col < kColumns; ++col) {
            const int x = gridX + kBlockPitch * col;
            for (int r = 0; r < kRows; ++r) {
                const int y = kGrid.y + kBlockPitch * r - risePixels;
                const auto& pictures = starFlag[col][r] ? m.starBlocks : m.blocks;
                if (cells[col][r] != 0) image(x, y, pictures[colourIndex(cells[col][r])]);
                // The erased block fades out with the wait of the erase step.
                if (eraseFlash[col][r] != 0) {
                    kit::setBlendMode(1, int(waitTimer * 6));
                    image(x, y, pictures[colourIndex(eraseFlash[col][r])]);
                    kit::setBlendMode(0, 0);
                }
            }
        }

        image(gridX + kBlockPitch * launchColumn, launchY, m.blocks[colourIndex(nextQueue[0])]);
        for (int i = 1; i <= 3; ++i)
            image(kNextBlocks.x(p), kNextBlocks.y + kNextBlockPitch * (i - 1),
                  m.blocks[colourIndex(nextQueue[i])]);

        // The row entering from below is darkened until it has risen in.
        kit::setBlendMode(1, kRiseShadeOpacity);
        kit::drawBox(gridX, kRiseShadeBottom - risePixels, kFieldPitch * p + kRiseShadeRight,
                     kRiseShadeBottom, kit::makeColor(0, 0, 0), 1);
        kit::setBlendMode(0, 0);
    }

    if (paused) {
        image(kBanner.x(p), kBanner.y, m.banner[BannerPause]);
    } else if (roundOver(screenState)) {
        if (twoFieldMode(rules.gameMode))
            image(kBanner.x(p), kBanner.y, m.banner[hp > 0 ? BannerWin : BannerLose]);
        else if (rules.gameMode != MODE_SCORE_ATTACK)  // score attack shows its own time-up text
            image(kBanner.x(p), kBanner.y, m.banner[BannerGameOver]);
    }

    drawNumber(std::clamp(shownScore[0], 0, kScoreCap), 8, kScoreDigits.x(p), kScoreDigits.y, kDigitPitch,
               m.digits[DigitsRed]);

    // HP: the bar blinks while the stack touches the top; low HP blinks its number.
    const bool blinkOn = blinkClock % 12 < 6;
    int bar = HpGreen;
    if (hp <= 0) {
        bar = HpYellow;
    } else if (blinkOn && touching && chain == 0) {
        bar = HpYellow;
    }
    const int n = int((hp + 9) / 100);
    image(kHpBar.x(p), kHpBar.y, m.hpBar[bar]);
    const int hpDigits = (n <= 0 || (n < 50 && blinkOn)) ? DigitsYellow : DigitsGreen;
    drawNumber(std::clamp(n, 0, 999), 3, kHpDigits.x(p), kHpDigits.y, kDigitPitch, m.digits[hpDigits]);

    image(kFieldBack.x(p) + shake, kFieldBack.y, m.fieldFrame);
    image(kNextBack.x(p), kNextBack.y, m.nextFrame);

    if (!paused) {
        // Eight cells of about four frames each while the wait runs down from 45.
        const int frame = 7 - int((waitTimer - 14) * 0.25);
        if (frame >= 0 && frame <= 7) {
            const int ex = kEffect.x(p) + shake;
            for (int col = 0; col < kColumns; ++col)
                for (int r = 0; r < kRows; ++r) {
                    const int k = eraseFlash[col][r];
                    if (k >= 1 && k <= 5)
                        image(ex + kBlockPitch * col, kEffect.y + kBlockPitch * r - risePixels,
                              m.effect[k - 1][frame]);
                }
        }
    }

    // Attack counters: the biggest icons first, as far as the strip reaches.
    const int R = std::max(1, rules.attackRate);
    int v = drawnIncoming;
    for (int o = kCounterStart; o < kCounterEnd;) {
        const CounterIcon* icon = nullptr;
        for (const CounterIcon& c : kCounterIcons)
            if (v >= c.units * R) {
                icon = &c;
                break;
            }
        if (!icon) {
            o += 9;
            continue;
        }
        image(kFieldPitch * p + o + shake, kCounterY, m.counter[icon->image]);
        v -= icon->units * R;
        o += icon->advance;
    }
    if (phase == FieldPhase::EraseWait && !paused) {
        const int shift = (chain >= 10 && chainMarkColumn == 0) ? kChainShiftAtLeftEdge : 0;
        const int X = kFieldPitch * p + kBlockPitch * chainMarkColumn + shift;
        const int Y = kBlockPitch * chainMarkRow - risePixels;
        drawNumber(std::clamp(chain, 0, kChainCap), 2, X + kChainCountX, Y + kChainCountY, kDigitPitch,
                   m.digits[DigitsRed]);
        drawNumber(std::clamp(stepPoints, 0, kStepPointsCap), 6, X + kStepPointsX, Y + kStepPointsY,
                   kMiniDigitPitch, m.miniDigits);
        image(X + kRensaX, Y + kRensaY, m.chainText);
        image(X + kPlusX, Y + kPlusY, m.plusText);
    }

    if (launchPhase == LaunchPhase::Ready && !paused)
        image(kLauncher.x(p) + kBlockPitch * cursorColumn, kLauncher.y, m.blocks[colourIndex(nextQueue[0])]);
}
