// The watch of the play screens: its board at the top centre, minutes, seconds and tenths in
// blue digits, and the big count-down digit before play.
#pragma once

#include <array>

#include "data/resource_handles.h"
#include "platform/kit.h"

class PlayWatch {
public:
    void load();
    void drawBoard() const;
    // Tenths of a second as m:ss.t; with `hundredMinutes` a fifth digit shows from 100 minutes on.
    void drawTime(int tenths, bool hundredMinutes) const;
    // 3, 2, 1 while the count-down runs from 179 to 1 frames.
    void drawCountdown(int x, int y, int countdown) const;

private:
    void digit(int x, int value) const;

    ImageRef board_, colon_;
    std::array<kit::OwnedImage, 10> digits_;
};
