/*
 * Draws a clock and a count-down from one set of ten digit images, which load must fill before
 * anything is drawn.
 */
#include "match/play_watch.h"

#include "platform/kit.h"

namespace {
constexpr int kDigitY = 6;
// x of the digits (minutes tens, minutes, seconds tens, seconds, tenths) and of the two colons.
constexpr int kMinuteTensX = 273, kMinuteX = 289, kSecondTensX = 315, kSecondX = 331, kTenthX = 357;
constexpr int kColon1X = 305, kColon2X = 347, kHundredMinutesX = 257;
}  // namespace

void PlayWatch::load() {
    board_ = makeImage("Material/CG/InterFace/WatchBoard.png");
    colon_ = makeImage("Material/CG/InterFace/Colon.png");
    kit::loadImageCells("Material/CG/InterFace/Num_B.png", 10, 1, 16, 22, digits_);
}

void PlayWatch::drawBoard() const { drawHeldImage(260, 0, board_, 1); }

void PlayWatch::digit(int x, int value) const { kit::drawImage(x, kDigitY, digits_[value].get(), 1); }

void PlayWatch::drawTime(int tenths, bool hundredMinutes) const {
    // A negative time shows as zero; its remainders would otherwise index before the digit array.
    const int t = tenths < 0 ? 0 : tenths;
    // Without the flag, the minutes wrap to 00 at 100 minutes.
    if (hundredMinutes && t >= 60000) digit(kHundredMinutesX, t / 60000 % 10);
    // Each digit is cut from the tenths by division: 7543 gives 1, 2, 3, 4 and 3, shown as
    // 12:34.3.
    digit(kMinuteTensX, t / 6000 % 10);
    digit(kMinuteX, t / 600 % 10);
    drawHeldImage(kColon1X, kDigitY, colon_, 1);
    digit(kSecondTensX, t / 100 % 6);
    digit(kSecondX, t / 10 % 10);
    drawHeldImage(kColon2X, kDigitY, colon_, 1);
    digit(kTenthX, t % 10);
}

void PlayWatch::drawCountdown(int x, int y, int countdown) const {
    if (countdown < 1 || countdown > 179) return;
    // 179 to 120 give 3, 119 to 60 give 2 and 59 to 1 give 1.
    kit::drawImage(x, y, digits_[countdown / 60 + 1].get(), 1);
}
