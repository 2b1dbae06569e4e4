// The result and game-over screens driven frame by frame on the headless kit: the next-step
// choices and what they leave in the shared settings, the name keyboard's moves and pages, and
// how a name is entered, ended and stored.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "field/field_rules.h"
#include "modes/game_over.h"
#include "modes/next_step_menu.h"
#include "modes/result.h"
#include "platform/kit.h"
#include "support/screen_test.h"

namespace {

class AfterPlayScreens : public ScreenTest {
protected:
    template <class Screen>
    std::unique_ptr<Screen> open(SceneId id) {
        auto screen = std::make_unique<Screen>();
        attach(*screen, id);
        return screen;
    }
    void tap(C_Scene& screen, int key) {
        frame(screen, {key});
        frame(screen);
    }
    // The game-over screen of a result just entered into the ranking, faded in: the name grid.
    std::unique_ptr<C_GameOver> openNameEntry() {
        insertResult();
        auto screen = open<C_GameOver>(SCENE_GAME_OVER);
        for (int i = 0; i < 51; ++i) frame(*screen);
        return screen;
    }
    // Fades in, walks the list down to `line` with fresh presses, confirms, and runs the fade out.
    void choose(C_Scene& screen, int line) {
        for (int i = 0; i < 51; ++i) frame(screen);
        for (int i = 0; i < line; ++i) tap(screen, kit::KEY_DOWN);
        frame(screen, {kit::KEY_Z});
        for (int i = 0; i < 60 && !lastUpdate; ++i) frame(screen);
        ASSERT_TRUE(lastUpdate);
    }
};

// Online the rules are the host's, and no page to change them opens between rounds: the line is
// not offered, and the cursor walks the three others, Quit being the third.
TEST_F(AfterPlayScreens, TheNextStepsWithoutTheRulesLineWalkPlayAgainCharacterAndQuit) {
    auto screen = open<C_Result>(SCENE_RESULT);  // it turns the frames' keys into input
    NextStepMenu menu;
    ui::HeldDirections held;
    const auto press = [&](int key) {
        frame(*screen, {key});
        const bool chose = menu.update(input, held);
        frame(*screen);
        menu.update(input, held);
        return chose;
    };
    menu.leaveOutRules();
    EXPECT_EQ(menu.list.count, 3);
    std::vector<int> steps{menu.cursor()};
    for (int i = 0; i < 3; ++i) {
        press(kit::KEY_DOWN);
        steps.push_back(menu.cursor());
    }
    EXPECT_EQ(steps, (std::vector<int>{NEXT_PLAY_AGAIN, NEXT_CHANGE_CHARACTER, NEXT_QUIT, NEXT_PLAY_AGAIN}));
    EXPECT_TRUE(press(kit::KEY_Z));
}

// Settings a round leaves behind, so that each choice shows what it keeps and what it clears.
void afterRound(int mode) {
    GameSettings& s = gameSettings;
    s.mode = mode;
    s.p1Character = 5;
    s.p2Character = 7;
    s.p1Wins = 3;
    s.p2Wins = 2;
    s.p1Handicap = 2;
    s.p2Handicap = -1;
    s.p1ComLevel = 4;
    s.p2ComLevel = 6;
    s.blockPattern = 2;
    s.bgmNumber = 3;
    s.attackRate = 150;
    s.abilitiesOn = 0;
    s.resultScore = 900;
}

TEST_F(AfterPlayScreens, ResultChoicesAndWhatTheyLeaveInTheSettings) {
    struct Case {
        int line;
        SceneId next;
        int mode, wins, handicap, comLevel, character, attackRate;
    };
    const Case cases[] = {
        {0, SCENE_TWO_PLAYER, 5, 3, 2, 6, 5, 150},
        {1, SCENE_CHARA_SELECT, 5, 3, 2, 6, 5, 150},
        {2, SCENE_MENU, 5, 0, 0, 0, 5, 150},
        {3, SCENE_MENU, 0, 0, 0, 0, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        afterRound(MODE_FREE_COM);
        auto screen = open<C_Result>(SCENE_RESULT);
        choose(*screen, c.line);
        const GameSettings& s = gameSettings;
        EXPECT_EQ(sceneId, c.next);
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.p1Wins, c.wins);
        EXPECT_EQ(s.p2Wins, c.wins ? 2 : 0);
        EXPECT_EQ(s.p1Handicap, c.handicap);
        EXPECT_EQ(s.p2ComLevel, c.comLevel);
        EXPECT_EQ(s.p1Character, c.character);
        EXPECT_EQ(s.attackRate, c.attackRate);
        EXPECT_EQ(s.blockPattern, c.line == 3 ? 0 : 2);
    }
}

TEST_F(AfterPlayScreens, GameOverChoicesAndWhatTheyLeaveInTheSettings) {
    struct Case {
        int mode, line;
        SceneId next;
        int modeAfter, character, handicap, abilities;
    };
    const Case cases[] = {
        {MODE_ENDLESS, 0, SCENE_ONE_PLAYER, 1, 5, 2, 0},
        {MODE_SURVIVAL, 0, SCENE_TWO_PLAYER, 3, 5, 2, 0},
        {MODE_SCORE_ATTACK, 1, SCENE_CHARA_SELECT, 2, 5, 2, 1},
        {MODE_SURVIVAL, 2, SCENE_MENU, 3, 5, 2, 1},
        {MODE_ENDLESS, 3, SCENE_MENU, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        afterRound(c.mode);
        auto screen = open<C_GameOver>(SCENE_GAME_OVER);
        choose(*screen, c.line);
        const GameSettings& s = gameSettings;
        EXPECT_EQ(sceneId, c.next);
        EXPECT_EQ(s.mode, c.modeAfter);
        EXPECT_EQ(s.p1Character, c.character);
        EXPECT_EQ(s.p1Handicap, c.handicap);
        EXPECT_EQ(s.abilitiesOn, c.abilities);
        // Leaving always clears the run's wins and the carried score.
        EXPECT_EQ(s.p1Wins, 0);
        EXPECT_EQ(s.p2Wins, 0);
        EXPECT_EQ(s.resultScore, 0);
    }
}

// Down held from the first line: frames 1, 30 and 33 move; the auto-repeat stops at the last
// line, where only a fresh press wraps to the first.
TEST_F(AfterPlayScreens, ChoicesRepeatFromTheThirtiethFrameAndWrapOnlyOnAFreshPress) {
    auto screen = open<C_Result>(SCENE_RESULT);
    for (int i = 0; i < 51; ++i) frame(*screen);
    std::vector<int> cursors;
    for (int held = 1; held <= 40; ++held) {
        frame(*screen, {kit::KEY_DOWN});
        if (held == 1 || held == 29 || held == 30 || held == 33 || held == 40)
            cursors.push_back(screen->choices.cursor());
    }
    EXPECT_EQ(cursors, (std::vector<int>{1, 1, 2, 3, 3}));
    frame(*screen);
    frame(*screen, {kit::KEY_DOWN});
    EXPECT_EQ(screen->choices.cursor(), 0);
    frame(*screen);
    frame(*screen, {kit::KEY_UP});
    EXPECT_EQ(screen->choices.cursor(), 3);
}

TEST_F(AfterPlayScreens, NameGridWrapsInsideRowsAndColumnsAndShowsThePageOfTheCursor) {
    struct Case {
        int from, key, to;
    };
    const Case cases[] = {
        {0, kit::KEY_LEFT, 19}, {19, kit::KEY_RIGHT, 0}, {45, kit::KEY_RIGHT, 46},
        {0, kit::KEY_UP, 100},  {105, kit::KEY_DOWN, 5}, {45, kit::KEY_DOWN, 65},
        {65, kit::KEY_UP, 45},  {40, kit::KEY_LEFT, 59}, {119, kit::KEY_RIGHT, 100},
    };
    gameSettings.mode = MODE_ENDLESS;
    gameSettings.resultScore = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        auto screen = openNameEntry();
        screen->grid.cursor = c.from;
        frame(*screen, {c.key});
        EXPECT_EQ(screen->grid.cursor, c.to);
        EXPECT_EQ(screen->current, kNameGrid[c.to]);
        EXPECT_EQ(screen->blink, 0);
    }
    // Each page closes with "@"; the second page is half-width katakana.
    EXPECT_EQ(kNameGrid[59], '@');
    EXPECT_EQ(kNameGrid[119], '@');
    EXPECT_EQ(static_cast<unsigned char>(kNameGrid[60]), 0xB1);
    EXPECT_EQ(static_cast<unsigned char>(kNameGrid[103]), 0xDC);
    EXPECT_EQ(static_cast<unsigned char>(kNameGrid[118]), 0xA1);
}

// The name grid wraps on every move, auto-repeat included: held for 90 frames a direction moves
// on frames 1, 30, 33, ..., 90, 22 steps in all, going round its row or column.
TEST_F(AfterPlayScreens, NameGridWrapsWhileADirectionIsHeld) {
    struct Case {
        int key, to;
    };
    const Case cases[] = {
        {kit::KEY_RIGHT, 2},  // 22 steps along a row of 20
        {kit::KEY_LEFT, 18},  // 22 steps back: 20 - 2
        {kit::KEY_DOWN, 80},  // 22 steps down a column of 6: row 4
        {kit::KEY_UP, 40},    // 22 steps up: row 2
    };
    gameSettings.mode = MODE_ENDLESS;
    gameSettings.resultScore = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto screen = openNameEntry();
        for (int held = 0; held < 90; ++held) frame(*screen, {c.key});
        EXPECT_EQ(screen->grid.cursor, c.to);
        EXPECT_EQ(screen->current, kNameGrid[c.to]);
    }
}

TEST_F(AfterPlayScreens, NameEntryEndsByAtStartOrTheTenthCharacterAndIsSavedOnce) {
    struct Case {
        const char* what;
        std::vector<int> keys;  // taps; 0 puts the cursor on "@" of the first page
        const char* stored;
    };
    const Case cases[] = {
        {"Start keeps what was typed",
         {kit::KEY_Z, kit::KEY_RIGHT, kit::KEY_Z, kit::KEY_SPACE},
         "AB        "},
        {"@ ends and is not kept", {kit::KEY_Z, 0, kit::KEY_Z}, "A         "},
        {"B deletes, B on nothing does nothing",
         {kit::KEY_X, kit::KEY_Z, kit::KEY_Z, kit::KEY_X, kit::KEY_SPACE},
         "A         "},
        {"an empty name", {kit::KEY_X, kit::KEY_SPACE}, "NO-NAME   "},
        {"ten characters", std::vector<int>(10, kit::KEY_Z), "AAAAAAAAAA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.path() / "SaveData");
        resetHiScores();
        gameSettings.mode = MODE_SCORE_ATTACK;
        gameSettings.resultScore = 500;
        insertResult();
        ASSERT_EQ(hiScoreTable.rankEntered, 1);
        auto screen = open<C_GameOver>(SCENE_GAME_OVER);
        for (int i = 0; i < 51; ++i) frame(*screen);
        for (int key : c.keys) {
            EXPECT_FALSE(kit::fileExists("saveData/HiScore.dat"));
            if (key == 0) {
                screen->grid.cursor = 59;
                screen->current = '@';
            } else {
                tap(*screen, key);
            }
        }
        EXPECT_EQ(hiScoreTable.rankEntered, 0);
        EXPECT_EQ(std::string(hiScoreTable.names[1][0]), c.stored);
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(kit::readFile("saveData/HiScore.dat", bytes));
        ASSERT_EQ(bytes.size(), kHiScoreFileSize);
        EXPECT_EQ(std::memcmp(bytes.data() + 240 + 110, c.stored, 10), 0);
        // The choices follow; A now picks "もう１回する" instead of typing.
        tap(*screen, kit::KEY_Z);
        EXPECT_TRUE(screen->phase.leaving());
        EXPECT_EQ(std::string(hiScoreTable.names[1][0]), c.stored);
    }
}

}  // namespace
