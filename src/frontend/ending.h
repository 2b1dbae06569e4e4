// The staff roll: the credits rise over a black screen while the ending music plays once, then
// the menu follows (or at once on a new press of A).
#pragma once

#include <span>

#include "data/resource_handles.h"
#include "ui/scene.h"

struct CreditLine {
    // KANA: a name in kana beside the same name in Latin letters, drawn as PLAIN in Japanese and
    // left out in English, where it would only repeat the line before.
    enum Kind : int { PLAIN = 0, ROLE = 1, TITLE = 2, KANA = 3 };
    int kind;
    const char* text;
};

class C_Ending : public C_Scene {
public:
    static constexpr int kStartScroll = 480;
    static constexpr int kLastFrame = 5940;  // the roll runs for kLastFrame + 1 frames

    C_Ending();
    void load() override;
    bool update() override;
    void draw() const override;

    std::span<const CreditLine> creditLines;
    int scrollY = kStartScroll;
    int elapsedFrames = 0;
    int lineHeight = 0;  // the default font's line box: a line is culled once all of it is above
    SoundRef endingBgm;
};
