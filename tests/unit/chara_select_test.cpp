// The character select driven frame by frame on the headless kit: the steps of each mode and
// what they leave in the shared settings, the grid's wrap, the two versus sides, the hidden COM
// level and leaving for the menu.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/game_settings.h"
#include "modes/chara_select.h"
#include "modes/hidden_command.h"
#include "platform/kit.h"
#include "support/screen_test.h"

namespace {

constexpr int kA = kit::KEY_Z, kB = kit::KEY_X;
constexpr int kUp = kit::KEY_UP, kDown = kit::KEY_DOWN, kLeft = kit::KEY_LEFT, kRight = kit::KEY_RIGHT;
constexpr int kPadA = 128, kPadB = 16, kPadRight = 4;
constexpr int kFadeInFrames = 51;

class CharaSelect : public ScreenTest {
protected:
    void TearDown() override {
        screen.reset();
        ScreenTest::TearDown();
    }

    // Builds and loads the screen for a mode and runs its fade-in.
    C_CharaSelect& open(int mode) {
        gameSettings.mode = mode;
        screen = std::make_unique<C_CharaSelect>();
        attach(*screen, SCENE_CHARA_SELECT);
        for (int i = 0; i < kFadeInFrames; ++i) frame();
        EXPECT_TRUE(screen->phase.active());
        return *screen;
    }
    // One frame of input on the open screen.
    void frame(const std::vector<int>& keys = {}, int pad1 = 0, int pad2 = 0) {
        ScreenTest::frame(*screen, keys, pad1, pad2);
    }
    // Each key pressed for one frame and released for the next.
    void taps(std::vector<int> keys) {
        for (int k : keys) {
            frame({k});
            frame();
        }
    }

    std::unique_ptr<C_CharaSelect> screen;
};

// Each mode's steps on the keyboard, and the choices they leave in the settings.
TEST_F(CharaSelect, EachModesStepsWriteTheirChoices) {
    struct Case {
        const char* what;
        int mode;
        int unlocked;
        std::vector<int> keys;
        SceneId next;
        int p1Character, p2Character, p1Handicap, p2Handicap, p2ComLevel;
    };
    const Case cases[] = {
        {"endless: one step", 1, 9, {kRight, kA}, SCENE_ONE_PLAYER, 1, 1, 0, 0, 0},
        {"score attack: Left from column 0 wraps", 2, 9, {kLeft, kA}, SCENE_ONE_PLAYER, 5, 1, 0, 0, 0},
        {"survival: a random opponent at the chosen level",
         3,
         9,
         {kDown, kA, kUp, kUp, kA},
         SCENE_TWO_PLAYER,
         6,
         11,
         0,
         0,
         2},
        {"survival: the level stops at the unlocked one",
         3,
         2,
         {kA, kUp, kUp, kUp, kUp, kA},
         SCENE_TWO_PLAYER,
         0,
         11,
         0,
         0,
         2},
        {"survival: back from the level to the character",
         3,
         9,
         {kA, kUp, kB, kRight, kA, kA},
         SCENE_TWO_PLAYER,
         1,
         11,
         0,
         0,
         1},
        {"free COM: handicaps, opponent and its level",
         5,
         9,
         {kA, kUp, kA, kRight, kRight, kA, kUp, kUp, kUp, kA, kDown, kA},
         SCENE_TWO_PLAYER,
         0,
         3,
         1,
         -1,
         3},
        {"free COM: the opponent's Back returns to player 1's handicap",
         5,
         9,
         {kA, kA, kB, kDown, kDown, kA, kA, kDown, kA, kA},
         SCENE_TWO_PLAYER,
         0,
         1,
         -2,
         0,
         0},
        {"free COM: handicaps stop at -9", 5, 9, std::vector<int>(), SCENE_TWO_PLAYER, 0, 1, -9, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gameSettings = GameSettings{};
        gameSettings.comLevelUnlocked = c.unlocked;
        // Left over from an earlier versus or COM battle; only survival clears them here.
        gameSettings.p1Wins = 3;
        gameSettings.p2Wins = 1;
        gameSettings.resultScore = 999;
        if (c.mode == 3) gameSettings.p2Handicap = 4;  // no survival opponent keeps an old handicap
        C_CharaSelect& select = open(c.mode);
        std::vector<int> keys = c.keys;
        if (keys.empty()) {  // eleven Downs on player 1's handicap, then through to the end
            keys = {kA};
            keys.insert(keys.end(), 11, kDown);
            keys.insert(keys.end(), {kA, kA, kA, kA});
        }
        taps(keys);
        EXPECT_TRUE(select.phase.leaving());
        EXPECT_EQ(sceneId, c.next);
        EXPECT_EQ(gameSettings.p1Character, c.p1Character);
        EXPECT_EQ(gameSettings.p2Character, c.p2Character);
        EXPECT_EQ(gameSettings.p1Handicap, c.p1Handicap);
        EXPECT_EQ(gameSettings.p2Handicap, c.p2Handicap);
        EXPECT_EQ(gameSettings.p2ComLevel, c.p2ComLevel);
        const bool survival = c.mode == 3;
        EXPECT_EQ(gameSettings.p1Wins, survival ? 0 : 3);
        EXPECT_EQ(gameSettings.p2Wins, survival ? 0 : 1);
        EXPECT_EQ(gameSettings.resultScore, survival ? 0 : 999);
        screen.reset();
    }
}

// Moves on the grid from a start cell, a direction held for some frames: rows and columns wrap,
// on the auto-repeat too (frames 1, 21, 24, ...).
TEST_F(CharaSelect, GridWrapsInItsRowsAndColumns) {
    struct Case {
        int start, key, heldFrames, end;
    };
    // The last case starts outside the grid, which begins on the first cell.
    const Case cases[] = {
        {0, kLeft, 1, 5},   {5, kRight, 1, 0}, {6, kLeft, 1, 11},  {11, kRight, 1, 6}, {0, kUp, 1, 6},
        {6, kDown, 1, 0},   {3, kDown, 1, 9},  {11, kUp, 1, 5},    {0, kLeft, 20, 5},  {0, kLeft, 21, 4},
        {4, kRight, 24, 1}, {2, kDown, 24, 8}, {40, kRight, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "from " << c.start << " key " << c.key << " held " << c.heldFrames);
        gameSettings = GameSettings{};
        gameSettings.p1Character = c.start;
        C_CharaSelect& select = open(1);
        for (int i = 0; i < c.heldFrames; ++i) frame({c.key});
        frame();
        EXPECT_EQ(select.sides[0].grid.cursor, c.end);
        EXPECT_EQ(select.sides[0].step, C_CharaSelect::STEP_CHARACTER);
        screen.reset();
    }
}

TEST_F(CharaSelect, BackingOutOfTheFirstStepOpensTheMenuAndDropsTheGame) {
    gameSettings.p1Wins = 2;
    gameSettings.p2Wins = 5;
    gameSettings.p1Character = 4;
    gameSettings.p2Character = 7;
    gameSettings.p1Handicap = 3;
    gameSettings.p2Handicap = -2;
    gameSettings.p2ComLevel = 6;
    C_CharaSelect& select = open(4);  // versus without a joypad: player 1 keeps the keyboard
    frame({kB});
    EXPECT_EQ(sceneId, SCENE_MENU);
    EXPECT_TRUE(select.phase.leaving());
    int frames = 1;
    for (; !lastUpdate && frames < 100; ++frames) frame();
    EXPECT_EQ(frames, kFadeInFrames + 1) << "the fade from full brightness to black";
    const GameSettings& s = gameSettings;
    EXPECT_EQ((std::vector<int>{s.p1Wins, s.p2Wins, s.p1Character, s.p2Character, s.p1Handicap, s.p2Handicap,
                                s.p1ComLevel, s.p2ComLevel}),
              std::vector<int>(8, 0));
}

// Versus on two pads: each side moves and decides on its own pad; play starts on the frame the
// second side is done, whichever it is.
TEST_F(CharaSelect, VersusSidesAdvanceOnTheirOwnPads) {
    kit::headless::setPadCount(2);
    C_CharaSelect& select = open(4);
    frame({}, kPadRight, 0);
    frame();
    EXPECT_EQ(select.sides[0].grid.cursor, 1);
    EXPECT_EQ(select.sides[1].grid.cursor, 1) << "player 2's cursor stays";
    frame({}, kPadA, 0);
    frame();
    frame({}, kPadA, 0);
    frame();
    EXPECT_EQ(select.sides[0].step, C_CharaSelect::STEP_DONE);
    EXPECT_EQ(select.sides[1].step, C_CharaSelect::STEP_CHARACTER);
    EXPECT_TRUE(select.phase.active()) << "player 2 is still choosing";
    frame({}, 0, kPadB);  // player 2's Back at the first step does nothing in versus
    frame();
    EXPECT_EQ(select.sides[1].step, C_CharaSelect::STEP_CHARACTER);
    EXPECT_TRUE(select.phase.active());
    frame({}, kPadB, 0);  // player 1 takes back the handicap, then decides it again later
    frame();
    EXPECT_EQ(select.sides[0].step, C_CharaSelect::STEP_HANDICAP);
    frame({}, 0, kPadA);
    frame();
    frame({}, 0, kPadA);
    EXPECT_EQ(select.sides[1].step, C_CharaSelect::STEP_DONE);
    EXPECT_TRUE(select.phase.active());
    frame();
    frame({}, kPadA, 0);
    EXPECT_TRUE(select.phase.leaving()) << "the frame both are done";
    EXPECT_EQ(sceneId, SCENE_TWO_PLAYER);
    EXPECT_EQ(gameSettings.p1Character, 1);
    EXPECT_EQ(gameSettings.p2Character, 1);

    // With one pad, player 2 chooses on the keyboard and player 1 on the pad only.
    kit::headless::setPadCount(1);
    screen.reset();
    gameSettings.p1Character = 1;
    gameSettings.p2Character = 1;
    C_CharaSelect& other = open(4);
    frame({kRight});
    frame();
    EXPECT_EQ(other.sides[0].grid.cursor, 1);
    EXPECT_EQ(other.sides[1].grid.cursor, 2);
}

// The hidden command: level 7 decided with the digit key held becomes 16; it is undone by Back from
// the handicap, and a later visit clamps the stored level back to the unlocked one.
TEST_F(CharaSelect, HiddenComLevelAndItsClampOnTheNextVisit) {
    static_assert(kHiddenLevelAsked == 7 && kHiddenDigitKey == kit::KEY_3);
    gameSettings.p2ComLevel = 7;
    gameSettings.comLevelUnlocked = 9;
    C_CharaSelect& select = open(5);
    taps({kA, kA, kA});  // player 1's character and handicap, the opponent's character
    ASSERT_EQ(select.sides[1].step, C_CharaSelect::STEP_COM_LEVEL);
    frame({kA, kit::KEY_2});  // another digit key does nothing
    frame();
    EXPECT_EQ(select.sides[1].comLevel, 7);
    EXPECT_FALSE(select.hiddenLevel);
    taps({kB});
    frame({kA, kit::KEY_3});
    frame({kit::KEY_3});
    EXPECT_EQ(select.sides[1].comLevel, 16);
    EXPECT_TRUE(select.hiddenLevel);
    taps({kB});
    EXPECT_EQ(select.sides[1].comLevel, 9) << "Back from the handicap undoes the hidden level";
    EXPECT_FALSE(select.hiddenLevel);
    taps({kDown});  // level 8 decided with the key held stays 8
    frame({kA, kit::KEY_3});
    frame();
    EXPECT_EQ(select.sides[1].comLevel, 8);
    taps({kB, kDown});
    frame({kA, kit::KEY_3});
    frame();
    taps({kA});
    EXPECT_TRUE(select.phase.leaving());
    EXPECT_EQ(gameSettings.p2ComLevel, 16);

    screen.reset();
    C_CharaSelect& again = open(5);
    EXPECT_EQ(gameSettings.p2ComLevel, 9);
    EXPECT_EQ(again.sides[1].comLevel, 9);
    EXPECT_FALSE(again.hiddenLevel);
}

}  // namespace
