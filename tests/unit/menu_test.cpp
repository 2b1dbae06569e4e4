// The menu driven frame by frame on the headless kit: the list pages' cursor timing and choices,
// the fades that hold input back, what each mode choice leaves in the settings, the rule page's
// value steps and rows, the music preview, and the rules reaching a field in play.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "frontend/ending.h"
#include "frontend/menu/buttons_page.h"
#include "frontend/menu/keyboard_page.h"
#include "frontend/menu/menu.h"
#include "frontend/menu/options_page.h"
#include "frontend/menu/rule_page.h"
#include "frontend/menu/rule_settings.h"
#include "modes/chara_select.h"
#include "modes/two_player_play.h"
#include "platform/kit.h"
#include "support/screen_test.h"
#include "ui/input.h"

namespace {

constexpr int kA = kit::KEY_Z, kB = kit::KEY_X;
constexpr int kUp = kit::KEY_UP, kDown = kit::KEY_DOWN, kLeft = kit::KEY_LEFT, kRight = kit::KEY_RIGHT;
constexpr int kFadeFrames = 51;

// ---- value steps -------------------------------------------------------------------------------

// A direction held from frame 1 to `frames`: the values after each frame that changed it.
template <class Step>
std::vector<int> holdSteps(int start, int frames, Step step) {
    std::vector<int> seen;
    int value = start;
    for (int held = 1; held <= frames; ++held) {
        const int next = step(value, held);
        if (next != value) seen.push_back(next);
        value = next;
    }
    return seen;
}

TEST(RuleSteps, PatternCountsUpWhileHeldAndWrapsOnlyOnAFreshPress) {
    EXPECT_EQ(holdSteps(0, 30, [](int v, int h) { return rules::stepPattern(v, +1, h); }),
              (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(rules::stepPattern(6, +1, 1), 0);
    EXPECT_EQ(rules::stepPattern(6, +1, 12), 6);
    EXPECT_EQ(rules::stepPattern(0, -1, 1), 6);
    EXPECT_EQ(rules::stepPattern(0, -1, 15), 0);
    EXPECT_EQ(rules::stepPattern(3, +1, 11), 3);  // between repeats
}

TEST(RuleSteps, MusicPassesOverUserTracksTheConfigurationLeavesOut) {
    const UserMusicValues none = {-1, -1, -1, -1, -1};
    const UserMusicValues third = {-1, -1, 0, -1, -1};
    const UserMusicValues all = {0, 0, 0, 0, 0};
    struct Case {
        int from, delta, held;
        const UserMusicValues& user;
        int to;
    } cases[] = {
        {10, +1, 1, none, 16},  {16, -1, 1, none, 10},  {10, +1, 1, third, 13}, {13, +1, 1, third, 16},
        {16, -1, 1, third, 13}, {13, -1, 1, third, 10}, {10, +1, 1, all, 11},   {16, +1, 1, none, 0},
        {16, +1, 12, none, 16}, {0, -1, 1, none, 16},   {0, -1, 12, none, 0},   {4, +1, 12, none, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::stepMusic(c.from, c.delta, c.held, c.user), c.to)
            << "from " << c.from << " by " << c.delta << " held " << c.held;
}

TEST(RuleSteps, AttackRateStepsByTwoFiveAndTenAndStopsAtBothEnds) {
    const auto left = [](int v, int h) { return rules::stepAttackRate(v, -1, h); };
    const auto right = [](int v, int h) { return rules::stepAttackRate(v, +1, h); };
    std::vector<int> down = {95, 90, 85, 80, 75, 70, 65, 60, 55, 50};
    for (int v = 48; v >= 10; v -= 2) down.push_back(v);
    EXPECT_EQ(holdSteps(100, 200, left), down);
    EXPECT_EQ(holdSteps(190, 16, right), (std::vector<int>{195, 200, 210}));
    EXPECT_EQ(holdSteps(480, 200, right), (std::vector<int>{490, 500}));
    EXPECT_EQ(rules::stepAttackRate(10, -1, 1), 10);
    EXPECT_EQ(rules::stepAttackRate(210, -1, 1), 200);
    EXPECT_EQ(rules::stepAttackRate(48, +1, 1), 50);
}

// ---- the screen --------------------------------------------------------------------------------

class Menu : public ScreenTest {
protected:
    void TearDown() override {
        screen.reset();
        ScreenTest::TearDown();
    }

    // Builds and loads the menu with `mode` set and runs its fade-in.
    C_Menu& open(int mode = 0) {
        gameSettings.mode = mode;
        screen = std::make_unique<C_Menu>();
        attach(*screen, SCENE_MENU);
        fadeIn();
        return *screen;
    }
    void fadeIn() {
        for (int i = 0; i < kFadeFrames; ++i) frame();
        EXPECT_EQ(screen->phase.level, 255);
    }
    void frame(const std::vector<int>& keys = {}, int pad1 = 0) { ScreenTest::frame(*screen, keys, pad1); }
    // Each key pressed for one frame and released for the next.
    void taps(const std::vector<int>& keys) {
        for (int k : keys) {
            frame({k});
            frame();
        }
    }
    // A choice made: the fade-out and the frame that carries it out, then the next page's fade-in.
    void choose(int key) {
        frame({key});
        for (int i = 0; i < kFadeFrames; ++i) frame();
        if (sceneId == SCENE_MENU) fadeIn();
    }

    std::unique_ptr<C_Menu> screen;
};

TEST_F(Menu, CreationResetsTheCharactersAndOpensOnTheMainPageOrTheRulesOfAModeStillSet) {
    gameSettings.p1Character = 7;
    gameSettings.p2Character = 9;
    gameSettings.abilitiesOn = 0;
    open();
    EXPECT_EQ(gameSettings.p1Character, 0);
    EXPECT_EQ(gameSettings.p2Character, 1);
    EXPECT_EQ(screen->page, menu::PAGE_MAIN);
    EXPECT_EQ(gameSettings.abilitiesOn, 1);

    struct Case {
        int mode;
        int backTo;
    } cases[] = {{MODE_SCORE_ATTACK, menu::PAGE_ONE_PLAYER}, {MODE_FREE_COM, menu::PAGE_VERSUS}};
    for (const Case& c : cases) {
        gameSettings.abilitiesOn = 0;
        open(c.mode);
        EXPECT_EQ(screen->page, menu::PAGE_RULES);
        EXPECT_EQ(gameSettings.abilitiesOn, 0) << "a mode's abilities stay as the rules left them";
        choose(kB);
        EXPECT_EQ(screen->page, c.backTo) << "mode " << c.mode;
        EXPECT_EQ(gameSettings.mode, c.mode);
    }
}

// Back from a replay chosen on the records page the menu opens that page once, even with a mode
// still set; the next menu opens as usual.
TEST_F(Menu, BackFromARecordsReplayOpensTheRecordsOnce) {
    for (int mode : {MODE_NONE, MODE_ENDLESS}) {
        SCOPED_TRACE(mode);
        gameSettings.replayChoice = 1 + 10 + 3;  // score attack, place 4
        gameSettings.replayReturn = SCENE_MENU;
        open(mode);
        EXPECT_EQ(screen->page, menu::PAGE_RECORDS);
        EXPECT_EQ(screen->cursor(), 1);
        open(MODE_NONE);
        EXPECT_EQ(screen->page, menu::PAGE_MAIN);
    }
}

TEST_F(Menu, HeldDownMovesOnFrames1_12_15_18AndStopsAtTheEndWhileAFreshPressWraps) {
    open();
    std::vector<int> movedOn;
    for (int held = 1; held <= 40; ++held) {
        const int before = screen->cursor();
        frame({kDown});
        if (screen->cursor() != before) movedOn.push_back(held);
    }
    EXPECT_EQ(movedOn, (std::vector<int>{1, 12, 15, 18}));
    EXPECT_EQ(screen->cursor(), 4);
    frame();
    taps({kDown});
    EXPECT_EQ(screen->cursor(), 0);
    taps({kUp});
    EXPECT_EQ(screen->cursor(), 4);
}

TEST_F(Menu, ButtonsDuringAFadeAndOnTheFirstFrameOfANewPageDoNothing) {
    gameSettings.mode = 0;
    screen = std::make_unique<C_Menu>();
    attach(*screen, SCENE_MENU);
    for (int i = 0; i < kFadeFrames - 1; ++i) frame(i % 2 ? std::vector<int>{} : std::vector<int>{kA, kDown});
    EXPECT_EQ(screen->cursor(), 0);
    EXPECT_FALSE(screen->decided);
    frame();
    // The one-player page: its fade-in ignores every press.
    frame({kA});
    for (int i = 0; i < kFadeFrames; ++i) frame(i % 2 ? std::vector<int>{} : std::vector<int>{kDown, kB});
    ASSERT_EQ(screen->page, menu::PAGE_ONE_PLAYER);
    EXPECT_EQ(screen->cursor(), 0);
    EXPECT_FALSE(screen->decided);
}

TEST_F(Menu, AAndBInOneFrameGoBack) {
    open();
    choose(kA);
    ASSERT_EQ(screen->page, menu::PAGE_ONE_PLAYER);
    frame({kA, kB});
    EXPECT_EQ(screen->cursor(), 3);
    EXPECT_TRUE(screen->cancelled);
    for (int i = 0; i < kFadeFrames; ++i) frame();
    EXPECT_EQ(screen->page, menu::PAGE_MAIN);
    EXPECT_EQ(gameSettings.mode, 0);
}

TEST_F(Menu, EachModeChoiceLeavesItsRulesInTheSettings) {
    struct Case {
        const char* what;
        std::vector<int> keys;  // taps on the one-player or versus page before A
        int page;
        int mode, abilities, rate;
    } cases[] = {
        {"endless", {}, menu::PAGE_ONE_PLAYER, MODE_ENDLESS, 0, 37},
        {"score attack", {kDown}, menu::PAGE_ONE_PLAYER, MODE_SCORE_ATTACK, 0, 37},
        {"survival", {kDown, kDown}, menu::PAGE_ONE_PLAYER, MODE_SURVIVAL, 1, 100},
        {"free COM battle", {}, menu::PAGE_VERSUS, MODE_FREE_COM, 0, 37},
    };
    for (const Case& c : cases) {
        open();
        gameSettings.abilitiesOn = c.mode == MODE_SURVIVAL ? 0 : 1;
        gameSettings.abilitiesOn = c.mode == MODE_FREE_COM ? 0 : gameSettings.abilitiesOn;
        gameSettings.attackRate = 37;
        gameSettings.p1Wins = gameSettings.p2Wins = 5;
        if (c.page == menu::PAGE_VERSUS) taps({kDown});
        choose(kA);
        ASSERT_EQ(screen->page, c.page) << c.what;
        taps(c.keys);
        choose(kA);
        EXPECT_EQ(screen->page, menu::PAGE_RULES) << c.what;
        EXPECT_EQ(gameSettings.mode, c.mode) << c.what;
        EXPECT_EQ(gameSettings.abilitiesOn, c.abilities) << c.what;
        EXPECT_EQ(gameSettings.attackRate, c.rate) << c.what;
        EXPECT_EQ(gameSettings.p1Wins, c.mode == MODE_SURVIVAL ? 0 : 5) << c.what;
    }
}

TEST_F(Menu, MainPageBackLeavesForTheTitleAndExitEndsTheProgram) {
    open();
    taps({kDown, kDown});
    choose(kB);
    EXPECT_EQ(sceneId, SCENE_TITLE);
    EXPECT_TRUE(lastUpdate);
    open();
    taps({kUp});
    choose(kA);
    EXPECT_EQ(sceneId, SCENE_EXIT);
}

TEST_F(Menu, TheTwoPlayerItemNeedsAJoypadWhenChosenAndWhenCarriedOutWhilePlayerTwosKeysAreOff) {
    input.p2KeysOn = false;
    open();
    taps({kDown});
    choose(kA);
    ASSERT_EQ(screen->page, menu::PAGE_VERSUS);
    taps({kDown});
    frame({kA});
    EXPECT_FALSE(screen->decided) << "no joypad: A does nothing";
    frame();

    kit::headless::setPadCount(1);
    choose(kA);
    EXPECT_EQ(screen->page, menu::PAGE_RULES);
    EXPECT_EQ(gameSettings.mode, MODE_VERSUS);

    // The pad goes while the page fades out: the versus page comes back instead.
    choose(kB);
    ASSERT_EQ(screen->page, menu::PAGE_VERSUS);
    taps({kDown});
    gameSettings.mode = MODE_FREE_COM;
    frame({kA});
    ASSERT_TRUE(screen->decided);
    kit::headless::setPadCount(0);
    for (int i = 0; i < kFadeFrames; ++i) frame();
    EXPECT_EQ(screen->page, menu::PAGE_VERSUS);
    EXPECT_EQ(screen->cursor(), 1);
    EXPECT_EQ(gameSettings.mode, MODE_FREE_COM);
    fadeIn();

    // With player 2's keys on, no pad is needed.
    input.p2KeysOn = true;
    choose(kA);
    EXPECT_EQ(screen->page, menu::PAGE_RULES);
    EXPECT_EQ(gameSettings.mode, MODE_VERSUS);
}

TEST_F(Menu, RulePageRowsValuesAndStart) {
    open(MODE_ENDLESS);
    taps({kDown});
    EXPECT_EQ(screen->cursor(), menu::RULE_MUSIC);
    taps({kDown});
    EXPECT_EQ(screen->cursor(), menu::RULE_START) << "one-player modes pass over abilities and attack";
    taps({kUp});
    EXPECT_EQ(screen->cursor(), menu::RULE_MUSIC);
    taps({kUp, kRight, kRight, kA});
    EXPECT_EQ(gameSettings.blockPattern, 2);
    EXPECT_EQ(screen->cursor(), menu::RULE_START) << "A on a value goes on to start without changing it";

    open(MODE_FREE_COM);
    taps({kDown, kDown, kLeft, kDown});
    EXPECT_EQ(gameSettings.abilitiesOn, 0);
    for (int i = 0; i < 200; ++i) frame({kLeft});
    EXPECT_EQ(gameSettings.attackRate, 10);
    taps({kDown});
    choose(kA);
    EXPECT_EQ(sceneId, SCENE_CHARA_SELECT);
    EXPECT_TRUE(lastUpdate);
}

// The rate set on the rule page is the attack rate of the fields in play.
TEST_F(Menu, AttackRateReachesTheFieldsInPlay) {
    open(MODE_FREE_COM);
    taps({kDown, kDown, kDown});
    for (int i = 0; i < 200; ++i) frame({kLeft});
    taps({kDown});
    choose(kA);
    ASSERT_EQ(sceneId, SCENE_CHARA_SELECT);
    screen.reset();

    auto select = std::make_unique<C_CharaSelect>();
    attach(*select, SCENE_CHARA_SELECT);
    for (int i = 0; i < 60; ++i) ScreenTest::frame(*select);
    for (int i = 0; i < 600 && sceneId == SCENE_CHARA_SELECT; ++i)
        ScreenTest::frame(*select, i % 2 ? std::vector<int>{} : std::vector<int>{kA});
    ASSERT_EQ(sceneId, SCENE_TWO_PLAYER);
    select.reset();

    C_2Player_Play play;
    attach(play, SCENE_TWO_PLAYER);
    EXPECT_EQ(play.round.field1.rules.attackRate, 10);
    EXPECT_EQ(play.round.field2.rules.attackRate, 10);
}

// With the game's own music: the preview replaces the menu music and going back brings it back.
TEST_F(Menu, MusicPreviewAndBack) {
    std::filesystem::create_directory_symlink(std::filesystem::path(RUNEPO_FORGED_GAME_DIR) / "Material",
                                              dir.path() / "Material");
    C_Menu& menu = open(MODE_ENDLESS);
    ASSERT_EQ(isHeldSoundPlaying(menu.music.menuBgm), 1);
    taps({kDown});
    frame({kA});  // random: the menu music goes on
    EXPECT_EQ(isHeldSoundPlaying(menu.music.menuBgm), 1);
    taps({kRight, kRight, kRight});
    frame({kA});
    EXPECT_EQ(menu.music.isPlaying(3), 1);
    EXPECT_EQ(isHeldSoundPlaying(menu.music.menuBgm), 0);
    taps({kLeft, kLeft, kLeft, kLeft});  // 3 → 2 → 1 → 0 → 16
    EXPECT_EQ(gameSettings.bgmNumber, 16);
    frame({kA});
    EXPECT_EQ(menu.music.isPlaying(3), 0);
    EXPECT_EQ(menu.music.isPlaying(16), 0) << "no music: the select music is the sound test's 16";
    EXPECT_EQ(isHeldSoundPlaying(menu.music.menuBgm), 0) << "no music: silence";
    choose(kB);
    EXPECT_EQ(screen->page, menu::PAGE_ONE_PLAYER);
    EXPECT_EQ(isHeldSoundPlaying(menu.music.menuBgm), 1);
}

}  // namespace

// ---- options, gamepad buttons, erase -----------------------------------------------------------

class MenuOptions : public Menu {
protected:
    // The options page, fully shown.
    void openOptions(int pads) {
        input.keyFilePath = "SaveData/keyData.dat";
        std::filesystem::remove(dir.path() / "SaveData/OptionData.dat");
        kit::headless::setPadCount(pads);
        open();
        taps({kDown, kDown});
        choose(kA);
        ASSERT_EQ(screen->page, menu::PAGE_OPTIONS);
    }
    // The gamepad-button page from the options page: no fade.
    void openButtons() {
        taps({kDown, kA});
        ASSERT_EQ(screen->page, menu::PAGE_BUTTONS);
        EXPECT_EQ(screen->phase.level, 255);
    }
    void padFrame(int pad1, int pad2 = 0) { ScreenTest::frame(*screen, {}, pad1, pad2); }
    int eraseState() const {
        return static_cast<const menu::OptionsPage&>(screen->pageObject(menu::PAGE_OPTIONS)).erase.frame();
    }
    const menu::ButtonsPage& buttons() const {
        return static_cast<const menu::ButtonsPage&>(screen->pageObject(menu::PAGE_BUTTONS));
    }
    // Where the gamepad-button page is: phase and item.
    menu::ButtonsState at(menu::ButtonPhase phase, int item) const { return {phase, item}; }
};

using enum menu::ButtonPhase;

namespace menu {
void PrintTo(const ButtonsState& state, std::ostream* out) {
    *out << "{phase " << int(state.phase) << ", item " << state.item << "}";
}
}  // namespace menu

TEST_F(MenuOptions, FullScreenAndFrameRateChangeOnceAndAreSavedOnLeaving) {
    openOptions(0);
    taps({kLeft});
    EXPECT_EQ(gameSettings.fullScreen, 1);
    taps({kLeft});
    EXPECT_EQ(gameSettings.fullScreen, 1);
    EXPECT_FALSE(dir.exists("SaveData/OptionData.dat")) << "written only when the page is left";
    taps({kDown, kDown, kRight});
    EXPECT_EQ(gameSettings.showFps, 0);
    choose(kB);
    EXPECT_EQ(screen->page, menu::PAGE_MAIN);
    EXPECT_EQ(dir.read("SaveData/OptionData.dat").substr(0, 6), "1 0 9 ");
}

TEST_F(MenuOptions, ButtonSwapsStayInTheirPlayersColumn) {
    openOptions(2);
    openButtons();
    // Player 1's A to button 1 (bit 16, B's): B takes A's old 128; row 7, also 128, keeps it.
    taps({kA});
    padFrame(16);
    padFrame(0);
    EXPECT_EQ(input.keyConfig[ROW_A][COL_P1_PAD], 16);
    EXPECT_EQ(input.keyConfig[ROW_B][COL_P1_PAD], 128);
    EXPECT_EQ(input.keyConfig[7][COL_P1_PAD], 128);
    EXPECT_EQ(buttons().where(), at(Outcome, 0));
    taps({kB});
    EXPECT_EQ(buttons().where(), at(Choosing, 0));

    // Player 2's start to button 4 (bit 128, its A): only player 2's column changes.
    taps({kDown, kLeft, kA});
    ASSERT_EQ(buttons().where(), at(Waiting, 5));
    padFrame(0, 128);
    padFrame(0, 0);
    EXPECT_EQ(input.keyConfig[ROW_START][COL_P2_PAD], 128);
    EXPECT_EQ(input.keyConfig[ROW_A][COL_P2_PAD], 8192);
    EXPECT_EQ(input.keyConfig[ROW_START][COL_P1_PAD], 8192);
    EXPECT_EQ(input.keyConfig[ROW_A][COL_P1_PAD], 16);
    EXPECT_NE(dir.read("SaveData/keyData.dat").find("8192 128 57\n"), std::string::npos);
}

TEST_F(MenuOptions, AButtonHeldWhenWaitingBeginsIsNotTakenAndDirectionsChangeNothing) {
    openOptions(1);
    openButtons();
    frame({kA}, 256);  // button 5 already down as the wait begins
    padFrame(256);
    padFrame(256 | 512);
    EXPECT_EQ(buttons().where(), at(Waiting, 0)) << "still waiting";
    padFrame(0);
    padFrame(2);  // left on the pad: a direction
    EXPECT_EQ(buttons().where(), at(Outcome, 0));
    EXPECT_EQ(buttons().caught(), 2);
    EXPECT_EQ(input.keyConfig[ROW_A][COL_P1_PAD], 128);
}

TEST_F(MenuOptions, WithOnePadPlayerTwosRowIsOutOfReach) {
    openOptions(1);
    openButtons();
    taps({kDown, kUp});
    EXPECT_EQ(buttons().where(), at(Choosing, 0));
    taps({kRight, kRight});
    EXPECT_EQ(buttons().where(), at(Choosing, 2));
    taps({kRight});
    EXPECT_EQ(buttons().where(), at(Choosing, 0));
}

// The keyboard page stands beside the gamepad buttons: right from that item, A, no fade.
TEST_F(MenuOptions, KeyboardPageTakesAFreshKeySavesItsPlayersFileAndRefusesTheOthers) {
    constexpr int kKeyH = 35;
    input.p2KeyFilePath = "SaveData/keyData2P.dat";
    openOptions(0);
    taps({kDown, kRight});
    EXPECT_EQ(screen->cursor(), menu::OPTION_KEYBOARD);
    taps({kDown});
    EXPECT_EQ(screen->cursor(), menu::OPTION_FRAME_RATE) << "up and down move on from the item beside";
    taps({kUp, kRight, kLeft});
    EXPECT_EQ(screen->cursor(), menu::OPTION_BUTTONS);
    taps({kRight, kA});
    ASSERT_EQ(screen->page, menu::PAGE_KEYBOARD);
    EXPECT_EQ(screen->phase.level, 255);
    const auto& page = static_cast<const menu::KeyboardPage&>(screen->pageObject(menu::PAGE_KEYBOARD));

    // Player 1's A (row 4): Z is still down as the wait begins and is not taken; H then is.
    taps({kDown, kDown, kDown, kDown});
    frame({kA});
    ASSERT_EQ(page.phase(), menu::KeyPhase::Waiting);
    frame({kA});
    frame({kA, kKeyH});
    EXPECT_EQ(page.phase(), menu::KeyPhase::Waiting) << "nothing while a key was down the frame before";
    frame();
    frame({kKeyH});
    EXPECT_EQ(page.phase(), menu::KeyPhase::Outcome);
    EXPECT_EQ(input.keyConfig[ROW_A][COL_KEY], kKeyH);
    EXPECT_NE(dir.read("SaveData/keyData.dat").find("128 128 35\n"), std::string::npos);
    EXPECT_FALSE(dir.exists("SaveData/keyData2P.dat"));
    taps({kB});

    // Player 2's A, next column: player 1's key is refused and nothing is written.
    const std::string p1File = dir.read("SaveData/keyData.dat");
    taps({kRight});
    EXPECT_EQ(page.player(), 2);
    taps({kKeyH});  // player 1's new A opens the wait
    taps({kit::KEY_Z});
    EXPECT_EQ(page.outcome(), KeyBinding::Bound) << "Z is free now";
    taps({kKeyH, kKeyH});
    taps({kit::KEY_X});
    EXPECT_EQ(page.outcome(), KeyBinding::OtherPlayers);
    EXPECT_EQ(input.p2Keys[ROW_A], kit::KEY_Z);
    EXPECT_EQ(dir.read("SaveData/keyData.dat"), p1File) << "player 2 never writes player 1's file";
    EXPECT_EQ(dir.read("SaveData/keyData2P.dat").substr(0, 42),
              "0 0 23\n0 0 38\n0 0 37\n0 0 36\n0 0 44\n0 0 34\n");

    // The last row turns player 2's keys off, saved at once; B goes back to the item beside.
    taps({kB, kUp, kUp, kUp, kUp, kUp, kKeyH});
    EXPECT_EQ(page.row(), 10);
    EXPECT_FALSE(input.p2KeysOn);
    const std::string p2File = dir.read("SaveData/keyData2P.dat");
    EXPECT_EQ(p2File.substr(p2File.size() - 6), "0 0 0\n");
    taps({kB});
    EXPECT_EQ(screen->page, menu::PAGE_OPTIONS);
    EXPECT_EQ(screen->cursor(), menu::OPTION_KEYBOARD);
}

// Escape cannot be bound: while the page waits for a key it cancels the wait (the loop leaves the
// press to the page then), and nothing is bound or written.
TEST_F(MenuOptions, EscapeCancelsTheWaitForAKey) {
    input.p2KeyFilePath = "SaveData/keyData2P.dat";
    openOptions(0);
    taps({kDown, kRight, kA});
    ASSERT_EQ(screen->page, menu::PAGE_KEYBOARD);
    const auto& page = static_cast<const menu::KeyboardPage&>(screen->pageObject(menu::PAGE_KEYBOARD));
    EXPECT_FALSE(screen->takesExitKey());
    for (int player = 1; player <= 2; ++player) {
        SCOPED_TRACE(player);
        taps({kA});
        ASSERT_EQ(page.phase(), menu::KeyPhase::Waiting);
        EXPECT_TRUE(screen->takesExitKey());
        taps({kit::KEY_ESCAPE});
        EXPECT_EQ(page.phase(), menu::KeyPhase::Choosing);
        EXPECT_FALSE(screen->takesExitKey());
        EXPECT_EQ(input.keyOf(player, ROW_UP), player == 1 ? kit::KEY_UP : kDefaultP2Keys[ROW_UP]);
        taps({kRight});
    }
    EXPECT_FALSE(dir.exists("SaveData/keyData.dat"));
    EXPECT_FALSE(dir.exists("SaveData/keyData2P.dat"));
}

// The joypad-button page's wait likewise: Escape cancels it and changes nothing.
TEST_F(MenuOptions, EscapeCancelsTheWaitForAButton) {
    openOptions(1);
    openButtons();
    EXPECT_FALSE(screen->takesExitKey());
    taps({kA});
    ASSERT_EQ(buttons().where(), at(Waiting, 0));
    EXPECT_TRUE(screen->takesExitKey());
    const int before = input.keyConfig[ROW_A][COL_P1_PAD];
    taps({kit::KEY_ESCAPE});
    EXPECT_EQ(buttons().where(), at(Choosing, 0));
    EXPECT_FALSE(screen->takesExitKey());
    EXPECT_EQ(input.keyConfig[ROW_A][COL_P1_PAD], before);
    EXPECT_FALSE(dir.exists("SaveData/keyData.dat"));
}

// Player 2's switch is one cell, in player 2's column, whichever column the cursor comes from.
TEST_F(MenuOptions, PlayerTwosSwitchIsOneCellInPlayerTwosColumn) {
    openOptions(0);
    taps({kDown, kRight, kA});
    ASSERT_EQ(screen->page, menu::PAGE_KEYBOARD);
    const auto& page = static_cast<const menu::KeyboardPage&>(screen->pageObject(menu::PAGE_KEYBOARD));
    ASSERT_EQ(page.player(), 1);
    taps({kUp});
    EXPECT_EQ(page.row(), 10);
    EXPECT_EQ(page.player(), 2);
    for (int key : {kLeft, kRight, kLeft}) {
        taps({key});
        EXPECT_EQ(page.row(), 10);
        EXPECT_EQ(page.player(), 2);
    }
    taps({kA});
    EXPECT_FALSE(input.p2KeysOn);
    EXPECT_EQ(page.phase(), menu::KeyPhase::Choosing);
}

// The staff roll stands beside the back row: it saves the options as back does, rolls, and comes
// back to the options page on its item (A ends it early). The debug select's roll still ends on
// the main page.
TEST_F(MenuOptions, TheStaffRollIsReachedBesideBackAndComesBackToTheOptions) {
    openOptions(0);
    taps({kLeft});
    taps({kDown, kDown, kDown, kDown, kDown});
    ASSERT_EQ(screen->cursor(), menu::OPTION_BACK);
    taps({kRight});
    ASSERT_EQ(screen->cursor(), menu::OPTION_CREDITS);
    choose(kA);
    ASSERT_EQ(sceneId, SCENE_ENDING);
    EXPECT_TRUE(dir.exists("SaveData/OptionData.dat")) << "saved as on the way back";
    screen.reset();

    for (const bool early : {true, false}) {
        SCOPED_TRACE(early ? "A pressed" : "rolled to its end");
        C_Ending ending;
        attach(ending, SCENE_ENDING);
        lastUpdate = false;
        for (int f = 0; f < 6000 && !lastUpdate; ++f)
            ScreenTest::frame(ending, early && f == 100 ? std::vector{kA} : std::vector<int>{});
        EXPECT_EQ(sceneId, SCENE_MENU);
        open();
        EXPECT_EQ(screen->page, early ? menu::PAGE_OPTIONS : menu::PAGE_MAIN);
        EXPECT_EQ(gameSettings.endingReturn, 0);
        if (early) {  // on the item, and the options page goes on from there
            EXPECT_EQ(screen->cursor(), menu::OPTION_CREDITS);
            taps({kLeft});
            EXPECT_EQ(screen->cursor(), menu::OPTION_BACK);
        }
        screen.reset();
    }
}

TEST_F(MenuOptions, EraseAsksBurnsAndCannotBeStoppedOnceLit) {
    hiScoreTable.scores[0][0] = 5000;
    gameSettings.comLevelUnlocked = 14;
    saveHiScores();
    const std::string stored = dir.read("SaveData/HiScore.dat");
    openOptions(0);
    taps({kUp, kUp});
    taps({kA, kB});
    EXPECT_EQ(eraseState(), -1);
    EXPECT_EQ(hiScoreTable.scores[0][0], 5000);
    taps({kA});
    taps({kUp});
    EXPECT_EQ(screen->cursor(), menu::OPTION_ERASE) << "the dialogue holds the cursor";
    frame({kA});
    frame({kB});
    EXPECT_EQ(eraseState(), 11) << "B is ignored while the fuse burns";
    EXPECT_EQ(screen->page, menu::PAGE_OPTIONS);
    for (int i = 0; i < 48; ++i) frame();
    EXPECT_EQ(hiScoreTable.scores[0][0], 5000);
    frame();
    EXPECT_EQ(eraseState(), 60);
    EXPECT_EQ(hiScoreTable.scores[0][0], 0);
    EXPECT_STREQ(hiScoreTable.names[0][0], "NO-NAME   ");
    EXPECT_EQ(gameSettings.comLevelUnlocked, 9);
    EXPECT_EQ(dir.read("SaveData/OptionData.dat").substr(0, 6), "0 1 9 ");
    // The erased ranking is on disk the moment the dialogue says so, not at the next save.
    const auto erased = hiScoreBytes(hiScoreTable);
    EXPECT_NE(dir.read("SaveData/HiScore.dat"), stored);
    EXPECT_EQ(dir.read("SaveData/HiScore.dat"), std::string(erased.begin(), erased.end()));
    for (int i = 0; i < 80; ++i) frame();
    EXPECT_EQ(eraseState(), 120);
    taps({kA});
    EXPECT_EQ(eraseState(), -1);
}
