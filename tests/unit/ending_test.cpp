// The staff roll as it rises: every frame shows exactly what drawing every line at its place would
// show, so no line is left out while any of its ink is still in the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frontend/ending.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "support/screen_test.h"

namespace {

class EndingRoll : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The default font as the game sets it up.
        kit::setDefaultFontType(18);
        kit::setDefaultFontSize(20);
        kit::setDefaultFontThickness(0);
    }
    static std::vector<std::uint32_t> shot(const C_Ending& screen, bool everyLine) {
        kit::clearScreen(nullptr);
        if (everyLine) {
            const int top = 250 + screen.scrollY / 2;
            for (std::size_t i = 0; i < screen.creditLines.size(); ++i) {
                const CreditLine& line = screen.creditLines[i];
                const kit::Colour colour = line.kind == CreditLine::ROLE    ? 0x00FFFF
                                           : line.kind == CreditLine::TITLE ? 0xFFFF00
                                                                            : 0xFFFFFF;
                kit::drawText(40, top + 25 * int(i), line.text, colour);
            }
        } else {
            screen.draw();
        }
        kit::flipScreen();
        return kit::headless::presentedFrame();
    }
};

TEST_F(EndingRoll, EveryFrameShowsEveryLineWhoseInkIsInThePicture) {
    C_Ending screen;
    attach(screen, SCENE_ENDING);
    int compared = 0;
    while (!lastUpdate) {
        frame(screen);
        // The roll moves a pixel every second frame: one frame of each pixel is enough.
        if (screen.elapsedFrames % 2 != 0) continue;
        ASSERT_EQ(shot(screen, false), shot(screen, true)) << "frame " << screen.elapsedFrames;
        ++compared;
    }
    EXPECT_GT(compared, 2000);
}

}  // namespace
