// Field drawing on the headless renderer with the forged pictures: what shows where, and the
// counters that draw moves (score, attack counter, HP, face state).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "field/player_field.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "support/temp_workdir.h"

namespace {

// The generator these fields draw from, as a match would own it.
kit::RandomState rng;

using Frame = std::vector<std::uint32_t>;
// A presented frame is one flat row-by-row pixel list, so the pixel at (x, y) is entry y * 640 +
// x.
constexpr int kWidth = 640;

const std::filesystem::path kMaterial = std::filesystem::path(RUNEPO_FIXTURES) / "../../build/game/Material";

// Gives each test a temporary directory with the Material pictures linked in, a kit running
// headless and a versus field. Tests write the field's members directly and compare areas of the
// presented frame with pictures painted by hand.
class FieldDraw : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves SetUp early, but gtest still calls TearDown, so TearDown has to cope
        // with a field that was not created.
        if (!std::filesystem::exists(kMaterial / "CG/InterFace/FieldBack.png"))
            GTEST_SKIP() << "the forged Material folder is not built";
        // The target is made absolute because a relative link target is resolved from the
        // directory that holds the link, not from where the test was started.
        std::filesystem::create_directory_symlink(std::filesystem::canonical(kMaterial),
                                                  dir.path() / "Material");
        kit::headless::enable();
        ASSERT_EQ(kit::initialiseKit(), 0);
        field = std::make_unique<PlayerField>();
        field::FieldRules rules;
        rules.blockPattern = 1;
        rules.gameMode = MODE_VERSUS;
        field->setUp(rng, 0, 1, 1234, false, true, 9, rules);
        field->setCharacter(0);
        field->loadMedia(true);
    }
    void TearDown() override {
        // The field owns its pictures, so it goes first, while the kit that made them is still
        // running.
        field.reset();
        kit::shutdownKit();
    }

    // The frame that `paint` draws on a black screen.
    static Frame shot(const std::function<void()>& paint) {
        // Clearing first keeps leftovers of an earlier picture out of the comparison, and the flip
        // is what makes the painted screen the presented frame.
        kit::clearScreen(nullptr);
        paint();
        kit::flipScreen();
        return kit::headless::presentedFrame();
    }
    // One frame of the field as a screen shows it: the presentation step, then the picture.
    void drawOnce(PlayState screenState) {
        // Presenting moves the shown counters one step and drawing then paints them, so the frame
        // already holds the new values.
        field->present(screenState);
        field->draw(screenState);
    }
    // Each call also moves the counters by a step. A test that compares two frames must have the
    // counters at rest or expect the change.
    Frame drawField(PlayState screenState) {
        return shot([&] { drawOnce(screenState); });
    }
    // Compares exact pixel values. The right and bottom edges are exclusive: x 215 with width 98
    // covers columns 215 to 312. The area must lie inside the frame, as the indexes are not
    // checked.
    static bool sameArea(const Frame& a, const Frame& b, int x, int y, int w, int h) {
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx)
                if (a[yy * kWidth + xx] != b[yy * kWidth + xx]) return false;
        return true;
    }
    // Only lends the handle to the draw call; the field's media keeps owning the picture.
    static void image(int x, int y, const kit::OwnedImage& picture) {
        kit::drawImage(x, y, picture.get(), 1);
    }

    // Clears blocks and stars only. Derived values such as columnSpace and groupSize keep what
    // they held.
    void emptyGrid() {
        for (auto& c : field->cells) c.fill(0);
        for (auto& c : field->starFlag) c.fill(0);
    }

    TempWorkdir dir;
    std::unique_ptr<PlayerField> field;
};

// Checks how HP turns into a number, a digit colour and a bar. 9991 and 10090 both show 100 while
// 1 shows 0, which fits adding 9 before the division by 100. Low HP makes the digits change colour
// with blinkClock, and a stack that touches the top does the same to the bar.
TEST_F(FieldDraw, HpNumberColourAndBar) {
    const auto& m = field->media;
    struct Case {
        double hp;
        int blinkClock;
        bool touching;
        int shown;
        int digits;  // 1 green, 3 yellow
        int bar;     // 0 green, 1 yellow
    };
    const Case cases[] = {
        {0.0, 20, false, 0, 3, 1},     {-35.0, 20, false, 0, 3, 1},    {1.0, 20, false, 0, 3, 0},
        {9991.0, 0, false, 100, 1, 0}, {10090.0, 0, false, 100, 1, 0}, {4000.0, 3, false, 40, 3, 0},
        {4000.0, 8, false, 40, 1, 0},  {8000.0, 14, true, 80, 1, 1},   {8000.0, 20, true, 80, 1, 0},
    };
    for (const Case& c : cases) {
        field->hp = c.hp;
        field->blinkClock = c.blinkClock;
        // Row 0 is the top row, so one block there makes the stack touch. The else branch matters,
        // because the same field serves all the cases.
        field->cells[2][0] = c.touching ? 1 : 0;
        const Frame actual = drawField(PLAY_RUNNING);
        const Frame expected = shot([&] {
            image(215, 333, m.hpBar[c.bar]);
            int n = c.shown, x = 289;
            // Digits run from the right, 16 pixels apart: 100 puts its zeros at x 289 and 273 and
            // the 1 at 257. The loop tests at the end so that 0 still draws one digit.
            do {
                image(x, 344, m.digits[c.digits][n % 10]);
                n /= 10;
                x -= 16;
            } while (n > 0);
        });
        EXPECT_TRUE(sameArea(actual, expected, 215, 333, 98, 36)) << c.hp << " blink " << c.blinkClock;
        EXPECT_EQ(field->hp, c.hp) << "showing a field never changes its rules state";
    }
}

TEST_F(FieldDraw, AttackCounterIconsAndTheirCountUp) {
    const auto& m = field->media;
    constexpr int R = 100;
    // With the shown value already equal to the pile, the presentation step has nothing to count
    // and the icons stand for exactly 123 units.
    field->incoming = field->shownIncoming = 123 * R;
    const Frame actual = drawField(PLAY_RUNNING);
    // 123 units: one L10 (100), two M (10 each), three S.
    const Frame expected = shot([&] {
        image(15, 35, m.fieldBack);
        image(15, 35, m.fieldFrame);
        // Indexes into the counter pictures: 3 is worth 100 units, 1 is worth 10 and 0 is worth 1.
        // The small icon takes 9 pixels and the others 18, so they start at x 21, 39, 57, 75, 84
        // and 93.
        const int icons[] = {3, 1, 1, 0, 0, 0};
        int x = 417 - 396;
        for (int i : icons) {
            image(x, 44, m.counter[i]);
            x += i == 0 ? 9 : 18;
        }
    });
    // The area reaches well past the last icon, which ends at x 102, so a surplus icon would show
    // up as a difference.
    EXPECT_TRUE(sameArea(actual, expected, 21, 44, 180, 18));

    // Counting up in big steps first, never past the pile; counting down 5 units a frame.
    field->shownIncoming = 0;
    std::vector<int> seen;
    for (int i = 0; i < 7; ++i) {
        drawOnce(PLAY_RUNNING);
        seen.push_back(field->shownIncoming / R);
    }
    // The steps are 100, 10, 10, 1, 1, 1 and then none: with 23 left a step of 100 would
    // overshoot, and so would 10 with 3 left.
    EXPECT_EQ(seen, (std::vector<int>{100, 110, 120, 121, 122, 123, 123}));
    field->incoming = 20 * R;
    field->shownIncoming = 32 * R;
    drawOnce(PLAY_RUNNING);
    EXPECT_EQ(field->shownIncoming, 27 * R);
    drawOnce(PLAY_RUNNING);
    drawOnce(PLAY_RUNNING);
    // 27 goes to 22, and the next step stops at 20 instead of passing the pile to reach 17.
    EXPECT_EQ(field->shownIncoming, 20 * R);
    field->shownIncoming = 0;
    drawOnce(PLAY_PAUSED);
    EXPECT_EQ(field->shownIncoming, 0) << "paused counters stand still";
}

TEST_F(FieldDraw, ScoreRunsBy48AndIsCapped) {
    field->score = 100;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        drawOnce(PLAY_RUNNING);
        seen.push_back(field->shownScore[0]);
    }
    // The third step is only 4, since a full 48 from 96 would pass the score.
    EXPECT_EQ(seen, (std::vector<int>{48, 96, 100, 100}));
    field->score = 0;
    drawOnce(PLAY_RUNNING);
    // The shown score also runs downwards by 48: 100 - 48 = 52.
    EXPECT_EQ(field->shownScore[0], 52);
    drawOnce(PLAY_PAUSED);
    EXPECT_EQ(field->shownScore[0], 52) << "paused";

    const auto& m = field->media;
    // Nine digits do not fit the board, so the expected picture is eight nines, from x 141 down to
    // 29. Setting both values keeps the count-up out of the frame.
    field->score = field->shownScore[0] = 123456789;
    const Frame actual = drawField(PLAY_RUNNING);
    const Frame expected = shot([&] {
        image(15, 0, m.scoreBoard);
        for (int i = 0; i < 8; ++i) image(141 - 16 * i, 6, m.digits[0][9]);
    });
    EXPECT_TRUE(sameArea(actual, expected, 15, 0, 192, 35));
}

TEST_F(FieldDraw, PauseHidesBlocksAndShowsItsBanner) {
    const auto& m = field->media;
    // This and the next lines switch on things a running field would draw: an erase wait with a
    // flash, a chain and a partly risen stack. Without them the paused picture could match for the
    // wrong reason.
    field->phase = FieldPhase::EraseWait;
    field->waitTimer = 30.0;
    field->chain = 3;
    field->eraseFlash[1][12] = 2;
    field->risePixels = 10;
    const Frame paused = drawField(PLAY_PAUSED);
    const Frame playing = drawField(PLAY_RUNNING);
    const Frame bare = shot([&] {
        image(15, 35, m.fieldBack);
        // The banner goes between background and frame, so the frame covers it where they overlap.
        image(20, 150, m.banner[4]);
        image(15, 35, m.fieldFrame);
    });
    // Grid, launcher, guide bar, rise shade, effects and chain text are gone; the banner shows.
    EXPECT_TRUE(sameArea(paused, bare, 15, 60, 192, 420));
    // Proves that the running field does draw something here; otherwise the match above would say
    // little.
    EXPECT_FALSE(sameArea(playing, bare, 15, 60, 192, 420));
    // The NEXT blocks are hidden too.
    const Frame next = shot([&] {
        image(215, 35, m.nextBack);
        image(215, 35, m.nextFrame);
    });
    EXPECT_TRUE(sameArea(paused, next, 215, 35, 66, 166));
    EXPECT_FALSE(sameArea(playing, next, 215, 35, 66, 166));
}

// Modes 3 to 5 show banner 2 for a field with HP left and banner 3 for one without, as far as the
// cases go. Modes 0 and 1 show banner 1, and mode 2 shows none.
TEST_F(FieldDraw, BannersByModeAtRoundEnd) {
    auto& m = field->media;
    struct Case {
        int mode;
        double hp;
        int banner;  // index into the banners, -1 none
    };
    const Case cases[] = {{4, 5000, 2}, {5, 0, 3}, {3, 1, 2}, {1, 0, 1}, {0, 0, 1}, {2, 0, -1}};
    emptyGrid();
    for (const Case& c : cases) {
        field->rules.gameMode = GameMode(c.mode);
        field->hp = c.hp;
        const Frame ended = drawField(PLAY_ENDED);
        const Frame playing = drawField(PLAY_RUNNING);
        if (c.banner < 0) {
            EXPECT_TRUE(sameArea(ended, playing, 20, 150, 182, 72)) << "mode " << c.mode;
            continue;
        }
        EXPECT_FALSE(sameArea(ended, playing, 20, 150, 182, 72)) << "mode " << c.mode;
        // The same frame results when every banner is the expected picture.
        std::array<int, 5> banners{};
        // Takes the handles out of their owners so that one of them can be lent to all five
        // places. This tests which banner is chosen without repeating where or how it is drawn.
        for (int i = 0; i < 5; ++i) banners[i] = m.banner[i].release();
        for (kit::OwnedImage& b : m.banner) b = kit::OwnedImage(banners[c.banner]);
        const Frame expected = drawField(PLAY_ENDED);
        for (int i = 0; i < 5; ++i) {
            // All five owners hold the same handle at this point. Each must let go before it gets
            // its own picture back, or the shared one would be freed more than once.
            m.banner[i].release();  // lent, not owned
            m.banner[i].reset(banners[i]);
        }
        EXPECT_TRUE(sameArea(ended, expected, 20, 150, 182, 72)) << "mode " << c.mode;
    }
}

// The steps build on each other: the block set in row 0 stays there to the end, so the later
// changes of face come from the chain, the screen state and HP alone.
TEST_F(FieldDraw, FaceInDangerUnlessAliveAtRoundEnd) {
    emptyGrid();
    drawOnce(PLAY_RUNNING);
    EXPECT_EQ(field->faceState, 0);
    field->cells[6][0] = 3;
    drawOnce(PLAY_RUNNING);
    EXPECT_EQ(field->faceState, 1);
    field->chain = 1;
    drawOnce(PLAY_RUNNING);
    EXPECT_EQ(field->faceState, 0) << "a running chain keeps the normal face";
    field->chain = 0;
    drawOnce(PLAY_ENDED);
    EXPECT_EQ(field->faceState, 0) << "alive at the end of the round";
    field->hp = 0;
    drawOnce(PLAY_LEAVING);
    EXPECT_EQ(field->faceState, 1);
}

// The chain number stops at 99 and the points at 999999. Column 0 puts the text at the left edge,
// where the two-digit number starts at x 0, outside the field picture.
TEST_F(FieldDraw, ChainTextIsCappedAndKeptOnScreenAtTheLeftEdge) {
    const auto& m = field->media;
    emptyGrid();
    field->phase = FieldPhase::EraseWait;
    field->waitTimer = 5.0;  // no erase effect
    field->chain = 123;
    field->stepPoints = 2000000;
    field->chainMarkColumn = 0;
    field->chainMarkRow = 6;
    field->launchPhase = LaunchPhase::Flying;
    const Frame actual = drawField(PLAY_RUNNING);
    // X = 417 + 15, Y = 156: "99" ending at x 16, "999999" ending at x 72.
    const Frame expected = shot([&] {
        // Row 6 starts 6 * 26 = 156 pixels down the grid; the chain number is drawn 104 below that
        // at y 260, and the points 128 below it at y 284.
        image(15, 35, m.fieldBack);
        image(15, 35, m.fieldFrame);
        image(16, 260, m.digits[0][9]);
        image(0, 260, m.digits[0][9]);
        // Six digits, 10 pixels apart, from x 72 back to 22, just right of the plus sign at 15.
        for (int i = 0; i < 6; ++i) image(72 - 10 * i, 284, m.miniDigits[9]);
        image(31, 262, m.chainText);
        image(15, 284, m.plusText);
    });
    EXPECT_TRUE(sameArea(actual, expected, 0, 250, 96, 60));
}

}  // namespace
