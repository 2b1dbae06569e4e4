/*
 * Draws the round's clock and the count-down digit from one strip of ten digit pictures. load()
 * has to run before drawing, because until then each digit handle is -1; the destructor gives the
 * digits back.
 */
#include "modes/play_watch.h"

#include "platform/kit.h"

namespace {
constexpr int kDigitY = 6;
// x of the digits (minutes tens, minutes, seconds tens, seconds, tenths) and of the two colons.
constexpr int kMinuteTensX = 273, kMinuteX = 289, kSecondTensX = 315, kSecondX = 331, kTenthX = 357;
constexpr int kColon1X = 305, kColon2X = 347, kHundredMinutesX = 257;
}  // namespace

PlayWatch::PlayWatch() {
    digits_.fill(-1);
}

PlayWatch::~PlayWatch() {
    for (int d : digits_) kit::deleteImage(d, 0);
}

void PlayWatch::load() {
    board_ = makeImage("Material/CG/InterFace/WatchBoard.png");
    colon_ = makeImage("Material/CG/InterFace/Colon.png");
    // Frees the digits of an earlier load() first, since their handles are overwritten on the next
    // line.
    for (int d : digits_) kit::deleteImage(d, 0);
    kit::loadImageCells("Material/CG/InterFace/Num_B.png", 10, 10, 1, 16, 22, digits_.data(), 0);
}

void PlayWatch::drawBoard() const {
    drawHeldImage(260, 0, board_, 1);
}

void PlayWatch::drawTime(int tenths, bool hundredMinutes) const {
    // The tenths are split by place: 7545 gives 1, 2, 3, 4 and 5, shown as 12:34.5. Without
    // `hundredMinutes`, 60000 (100 minutes) shows as 00:00.0.
    const int t = tenths < 0 ? 0 : tenths;
    if (hundredMinutes && t >= 60000) kit::drawImage(kHundredMinutesX, kDigitY, digits_[t / 60000 % 10], 1);
    kit::drawImage(kMinuteTensX, kDigitY, digits_[t / 6000 % 10], 1);
    kit::drawImage(kMinuteX, kDigitY, digits_[t / 600 % 10], 1);
    drawHeldImage(kColon1X, kDigitY, colon_, 1);
    kit::drawImage(kSecondTensX, kDigitY, digits_[t / 100 % 6], 1);
    kit::drawImage(kSecondX, kDigitY, digits_[t / 10 % 10], 1);
    drawHeldImage(kColon2X, kDigitY, colon_, 1);
    kit::drawImage(kTenthX, kDigitY, digits_[t % 10], 1);
}

void PlayWatch::drawCountdown(int x, int y, int countdown) const {
    if (countdown < 1 || countdown > 179) return;
    // 1 to 59 shows 1, 60 to 119 shows 2 and 120 to 179 shows 3.
    kit::drawImage(x, y, digits_[countdown / 60 + 1], 1);
}
