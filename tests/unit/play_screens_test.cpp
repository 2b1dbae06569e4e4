// The play screens driven frame by frame on the headless kit: who steers which field by pad
// count, pausing, the end of a round and its records, survival opponents and COM levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "data/replay_store.h"
#include "modes/one_player_play.h"
#include "modes/replay_screen.h"
#include "modes/two_player_play.h"
#include "platform/kit.h"
#include "support/screen_test.h"

namespace {

// Opens a play screen for a game mode on the headless kit and steps it a frame at a time with the
// keys and pad buttons held in that frame. Many tests write the round's phase, clock or hit points
// directly, to reach a rare moment without playing up to it, and then press a button. Results are
// read from the screen's round and from globals such as `gameSettings`, `sceneId` and
// `lastUpdate`. Settings that opening the screen reads must be set before `open`, while values
// that opening would reset must be set after it.
class PlayScreens : public ScreenTest {
protected:
    // Sets the mode before the screen is built and attached, so that both see it. The caller owns
    // the screen, and a test can open a second one to start from a clean round.
    template <class Screen>
    std::unique_ptr<Screen> open(int mode) {
        gameSettings.mode = mode;
        auto screen = std::make_unique<Screen>();
        attach(*screen, twoFieldMode(mode) ? SCENE_TWO_PLAYER : SCENE_ONE_PLAYER);
        return screen;
    }
};

// A bit in the button mask that `frame` takes for each pad; its third argument is pad 1 and its
// fourth pad 2.
constexpr int kPadA = 128;

// The game folder the build forges: its sounds can be heard to play.
const std::filesystem::path kForgedMaterial = std::filesystem::path(RUNEPO_FORGED_GAME_DIR) / "Material";

TEST_F(PlayScreens, CountDownThenPlayAndTheWatchStandsStillWhilePaused) {
    auto screen = open<C_1Player_Play>(1);
    EXPECT_EQ(gameSettings.abilitiesOn, 0);
    // The countdown lasts 240 frames. After 239 it must still run, and the next frame starts play
    // without counting as played, so 30 more frames give exactly 30.
    frames(*screen, 239);
    EXPECT_EQ(screen->round.phase, PLAY_COUNTDOWN);
    frame(*screen);
    EXPECT_EQ(screen->round.phase, PLAY_RUNNING);
    frames(*screen, 30);
    EXPECT_EQ(screen->round.playFrames, 30);

    frame(*screen, {kit::KEY_SPACE});
    ASSERT_EQ(screen->round.phase, PLAY_PAUSED);
    // Read after the pausing frame, so it does not matter here whether that frame itself was
    // counted.
    const int played = screen->round.playFrames;
    const double rise = screen->round.field1.riseAccum;
    const int risen = screen->round.field1.risePixels;
    frames(*screen, 120);
    EXPECT_EQ(screen->round.playFrames, played);
    // Compared exactly although it is a floating-point value: while paused it must not be touched
    // at all.
    EXPECT_EQ(screen->round.field1.riseAccum, rise);
    EXPECT_EQ(screen->round.field1.risePixels, risen);

    // Start resumes and puts the cursor back on "つづける".
    frame(*screen, {kit::KEY_DOWN});
    EXPECT_EQ(screen->round.pauseMenu.cursor, 1);
    // The cursor stands on the second entry, so this also shows that Start resumes and does not
    // confirm the entry under the cursor.
    frame(*screen, {kit::KEY_SPACE});
    EXPECT_EQ(screen->round.phase, PLAY_RUNNING);
    EXPECT_EQ(screen->round.pauseMenu.cursor, 0);
}

TEST_F(PlayScreens, OnePlayerEndConfirmedByStartAtOnceButByAOnlyAfterSixtyFrames) {
    ASSERT_TRUE(std::filesystem::exists(kForgedMaterial)) << kForgedMaterial;
    // Linked before the screen is opened, so that the sounds are there when it loads them; the
    // check that the time-over sound plays depends on it.
    std::filesystem::create_directory_symlink(kForgedMaterial, dir.path() / "Material");
    auto screen = open<C_1Player_Play>(2);
    screen->round.phase = PLAY_RUNNING;
    screen->round.countdown = 0;
    // One frame short of the limit, so the next frame reaches 10800 and ends the round.
    screen->round.playFrames = 10799;
    frame(*screen);
    ASSERT_EQ(screen->round.phase, PLAY_ENDED);
    EXPECT_EQ(screen->round.playFrames, 10800);
    EXPECT_EQ(isHeldSoundPlaying(screen->round.sounds.timeOver), 1);

    // Z is down on even passes and up on odd ones, which makes 29 fresh presses. A key held
    // throughout would be only one press and would prove less.
    for (int i = 0; i < 58; ++i)
        frame(*screen, i % 2 ? std::initializer_list<int>{} : std::initializer_list<int>{kit::KEY_Z});
    EXPECT_EQ(screen->round.phase, PLAY_ENDED);
    screen->round.field1.erasedThisStep = false;
    frame(*screen);
    // The 58 frames above and the empty one make 59 since the end, so this press falls on the
    // sixtieth and is the first that counts.
    frame(*screen, {}, 0, kPadA);  // A of joypad 2 counts too
    EXPECT_EQ(screen->round.phase, PLAY_LEAVING);
    EXPECT_EQ(sceneId, SCENE_GAME_OVER);
    EXPECT_EQ(gameSettings.resultFrames, 10800);

    auto again = open<C_1Player_Play>(1);
    again->round.phase = PLAY_ENDED;
    again->phase.level = 255;
    frame(*again, {kit::KEY_SPACE});
    EXPECT_EQ(again->round.phase, PLAY_LEAVING);
    // The screen stays for 50 frames after the confirmation and asks for its last update on the
    // next. The survival tests below run 51 frames for the same reason.
    frames(*again, 50);
    EXPECT_FALSE(lastUpdate);
    frame(*again);
    EXPECT_TRUE(lastUpdate);
}

// Which field a button reaches, by the number of pads connected, in versus.
TEST_F(PlayScreens, VersusControlsFollowThePadCount) {
    // What one number of pads should lead to: which field the keyboard's Z launches on, and
    // whether each pad's A launches on its own field.
    struct Case {
        int pads;
        bool keysLaunch1, keysLaunch2, pad1Launches1, pad2Launches2;
    };
    // The keyboard has field 1 with no pad, moves to field 2 when a single pad takes field 1, and
    // returns to field 1 when two pads are there. In the second row Z therefore launches on field
    // 2, pad 1 on field 1, and pad 2 nowhere on field 2.
    const Case cases[] = {
        {0, true, false, true, false},
        {1, false, true, true, false},
        {2, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pads);
        kit::headless::setPadCount(c.pads);
        auto screen = open<C_2Player_Play>(4);
        screen->round.phase = PLAY_RUNNING;
        frame(*screen, {kit::KEY_Z});
        EXPECT_EQ(screen->round.field1.launchPhase != LaunchPhase::Ready, c.keysLaunch1);
        EXPECT_EQ(screen->round.field2.launchPhase != LaunchPhase::Ready, c.keysLaunch2);

        // A second screen, because the launch made with Z would still show on the first one and
        // hide what the pads do.
        auto pads = open<C_2Player_Play>(4);
        pads->round.phase = PLAY_RUNNING;
        frame(*pads, {}, kPadA, kPadA);
        EXPECT_EQ(pads->round.field1.launchPhase != LaunchPhase::Ready, c.pad1Launches1);
        EXPECT_EQ(pads->round.field2.launchPhase != LaunchPhase::Ready, c.pad2Launches2);
    }
}

// Player 2's own keys steer field 2 whatever the pad count while they are on, and never field 1.
TEST_F(PlayScreens, PlayerTwosKeysSteerFieldTwoWhileTheyAreOn) {
    constexpr int kKeyF = 33;  // player 2's A by default
    for (const bool on : {true, false})
        for (int pads = 0; pads <= 2; ++pads) {
            SCOPED_TRACE(testing::Message() << pads << " pads, keys on " << on);
            // `input` is shared by the six cases, so the switch is set again in each and nothing
            // carries over from the one before.
            input.p2KeysOn = on;
            kit::headless::setPadCount(pads);
            auto screen = open<C_2Player_Play>(4);
            screen->round.phase = PLAY_RUNNING;
            frame(*screen);  // the last case's press let go
            frame(*screen, {kKeyF});
            EXPECT_EQ(screen->round.field2.launchPhase != LaunchPhase::Ready, on);
            // Expected in both halves: with the keys off, the press must not fall through to field
            // 1 either.
            EXPECT_EQ(screen->round.field1.launchPhase, LaunchPhase::Ready);
        }
}

// With no pad, player 2 pauses on its own keys and steers the menu alone; player 1's keys do not.
TEST_F(PlayScreens, PlayerTwoPausesOnItsOwnKeysWithoutAPad) {
    constexpr int kKeyReturn = 28, kKeyK = 37, kKeyF = 33;
    auto screen = open<C_2Player_Play>(4);
    screen->round.phase = PLAY_RUNNING;
    frame(*screen, {kKeyReturn});
    ASSERT_EQ(screen->round.phase, PLAY_PAUSED);
    EXPECT_EQ(screen->round.pauser, 2);
    // Down belongs to player 1 here, and player 2 holds the pause, so the cursor has to stay. K
    // then moves it to the second entry and F confirms that entry, which leads to the character
    // select.
    frame(*screen, {kit::KEY_DOWN});
    EXPECT_EQ(screen->round.pauseMenu.cursor, 0);
    frame(*screen, {kKeyK});
    EXPECT_EQ(screen->round.pauseMenu.cursor, 1);
    frame(*screen, {kKeyF});
    EXPECT_EQ(sceneId, SCENE_CHARA_SELECT);
}

TEST_F(PlayScreens, PlayerTwoPausesOnTheKeyboardWithOnePadAndOnlyThePauserSteersTheMenu) {
    kit::headless::setPadCount(1);
    auto screen = open<C_2Player_Play>(4);
    screen->round.phase = PLAY_RUNNING;
    // With one pad the keyboard belongs to player 2, so Space pauses for player 2, although in
    // one-player play it is player 1's Start.
    frame(*screen, {kit::KEY_SPACE});
    ASSERT_EQ(screen->round.phase, PLAY_PAUSED);
    EXPECT_EQ(screen->round.pauser, 2);
    frame(*screen, {}, 1);  // player 1's Down does nothing
    EXPECT_EQ(screen->round.pauseMenu.cursor, 0);
    // The same key that did nothing in the test before works here, since with one pad it is the
    // pauser's own.
    frame(*screen, {kit::KEY_DOWN});
    EXPECT_EQ(screen->round.pauseMenu.cursor, 1);
    frame(*screen, {kit::KEY_Z});
    EXPECT_EQ(screen->round.phase, PLAY_LEAVING_FROM_PAUSE);
    EXPECT_EQ(sceneId, SCENE_CHARA_SELECT);
}

TEST_F(PlayScreens, FreeComBattleFieldTwoPlaysByItself) {
    gameSettings.p2ComLevel = 15;
    auto screen = open<C_2Player_Play>(5);
    EXPECT_TRUE(screen->com2);
    // A copy, so it keeps the opening queue while the round goes on.
    const auto queue1 = screen->round.field1.nextQueue;
    // The 240 frames of the countdown and then 300 of play, so that the computer has time to
    // launch.
    frames(*screen, 240 + 300);
    // Zero shows that no computer player ran on field 1; the clock of field 2 must have moved.
    EXPECT_EQ(screen->round.field1.comClock, 0);
    EXPECT_EQ(screen->round.field1.nextQueue, queue1);  // nobody launched on field 1
    EXPECT_NE(screen->round.field2.comClock, 0);
    EXPECT_NE(screen->round.field2.nextQueue, queue1);
}

TEST_F(PlayScreens, BothFieldsLostInOneFrameEndASurvivalRunWithoutRankingOrWins) {
    auto screen = open<C_2Player_Play>(3);
    // Set after opening, because opening a survival screen starts a new run and puts the wins back
    // to 0.
    gameSettings.p1Wins = 2;       // two rounds of this run won
    hiScoreTable.rankEntered = 4;  // left by an earlier game: must not be renamed
    screen->round.phase = PLAY_ENDED;
    // With both fields at zero there is no winner: the run ends, but the two earlier wins stay 2
    // and neither side is marked as having won.
    screen->round.field1.hp = 0.0;
    screen->round.field2.hp = 0.0;
    frame(*screen, {kit::KEY_SPACE});
    EXPECT_EQ(gameSettings.p1Wins, 2);
    EXPECT_EQ(gameSettings.p2Wins, 0);
    EXPECT_EQ(gameSettings.p1WonLast, 0);
    EXPECT_EQ(gameSettings.p2WonLast, 0);
    EXPECT_EQ(hiScoreTable.rankEntered, 0);
    frames(*screen, 51);
    EXPECT_TRUE(lastUpdate);
    EXPECT_EQ(sceneId, SCENE_GAME_OVER);
}

TEST_F(PlayScreens, SurvivalWinStartsTheNextRoundOnTheSameScreen) {
    // 11 lies outside the characters 0 to 10 that the screen ends up with and makes it draw one.
    // Both sides are drawn here, to show that the player's draw is kept for the next round while
    // the opponent changes.
    gameSettings.p1Character = 11;
    gameSettings.p2Character = 11;
    gameSettings.p2ComLevel = 2;
    auto screen = open<C_2Player_Play>(3);
    const int player = screen->character1;
    const int opponent = screen->character2;
    screen->round.phase = PLAY_ENDED;
    screen->round.playFrames = 1000;
    screen->round.field1.score = 5000;
    screen->round.field2.hp = 0.0;
    // The state set above is a round already won, so this press confirms the win and takes the run
    // on.
    frame(*screen, {kit::KEY_SPACE});
    EXPECT_EQ(gameSettings.p1Wins, 1);
    frames(*screen, 51);
    // After 51 frames other endings close the screen. A survival win stays on it, and the next
    // round's countdown begins there.
    EXPECT_FALSE(lastUpdate);
    EXPECT_EQ(sceneId, SCENE_TWO_PLAYER);
    EXPECT_EQ(screen->round.phase, PLAY_COUNTDOWN);
    EXPECT_EQ(screen->character1, player);
    EXPECT_NE(screen->character2, opponent);
    // Score and time belong to the whole run: the points stay on the field, and the 1000 frames
    // played move to `earlierFrames`.
    EXPECT_EQ(screen->round.field1.score, 5000);
    EXPECT_EQ(screen->earlierFrames, 1000);
    EXPECT_EQ(gameSettings.p2ComLevel, 2);  // one win does not beat level 2 yet
    EXPECT_EQ(screen->level2, 2);
}

TEST_F(PlayScreens, SurvivalOpenedWithWinsOfAnotherGameStartsAFreshRun) {
    gameSettings.p1Wins = 3;  // left by a versus match
    gameSettings.p2Wins = 1;
    auto screen = open<C_2Player_Play>(MODE_SURVIVAL);
    EXPECT_EQ(gameSettings.p1Wins, 0);
    EXPECT_EQ(gameSettings.p2Wins, 0);
    EXPECT_TRUE(screen->stageLoaded);
    EXPECT_TRUE(screen->largeFont) << "the first round loads the stage";
}

TEST_F(PlayScreens, RandomSurvivalOpponentsNeverRepeatAndNeverStartWithEight) {
    gameSettings.p2Character = 11;
    // The opponent is drawn at random, so one run could pass by luck. 60 runs give 60 first
    // opponents and 300 later ones.
    for (int run = 0; run < 60; ++run) {
        gameSettings.p1Wins = 0;
        auto screen = open<C_2Player_Play>(3);
        EXPECT_NE(screen->character2, 8);
        // A win marks the run as under way, so the loads below choose a later opponent and not a
        // first one.
        gameSettings.p1Wins = 1;
        for (int round = 0; round < 5; ++round) {
            const int previous = screen->character2;
            // Loads the next round directly, without playing the one before. Only two opponents in
            // a row are compared; one from further back may return.
            screen->load();
            EXPECT_NE(screen->character2, previous);
            EXPECT_GE(screen->character2, 0);
            EXPECT_LE(screen->character2, 10);
        }
    }
}

TEST_F(PlayScreens, SurvivalComLevelRisesWithTheWinsAndUnlocksLevelsAboveNine) {
    // The level just played, the wins so far and the highest level unlocked go in; the next level
    // and the new unlocked level come out.
    struct Case {
        int played, wins, unlocked;
        int level, unlockedAfter;
    };
    // Up to 10 the level follows the wins one for one. Above that each level takes two more: 12
    // wins give 11, 16 give 13 and 20 give 15, where it stops, so 40 wins change nothing. 11 or 15
    // wins fall between two steps and leave the level alone. Reaching 10 from level 9 unlocks
    // nothing yet, while the case played at level 10 raises the unlocked level to 10.
    const Case cases[] = {
        {0, 1, 9, 1, 9},      {3, 3, 9, 3, 9},      {9, 10, 9, 10, 9},    {10, 10, 9, 10, 10},
        {10, 11, 10, 10, 10}, {10, 12, 10, 11, 11}, {12, 15, 12, 12, 12}, {12, 16, 12, 13, 13},
        {14, 20, 14, 15, 15}, {14, 20, 15, 15, 15}, {15, 40, 15, 15, 15},
    };
    auto screen = open<C_2Player_Play>(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.played << " " << c.wins);
        // One screen serves all cases, so the four inputs are written again in each pass;
        // otherwise the result of one case would become the input of the next.
        screen->level2 = c.played;
        gameSettings.p2ComLevel = c.played;
        gameSettings.p1Wins = c.wins;
        gameSettings.comLevelUnlocked = c.unlocked;
        screen->raiseSurvivalComLevel();
        EXPECT_EQ(gameSettings.p2ComLevel, c.level);
        EXPECT_EQ(gameSettings.comLevelUnlocked, c.unlockedAfter);
    }
    EXPECT_TRUE(dir.exists("SaveData/OptionData.dat"));
}

// The replay screen's strip of controls hides three seconds after the last press, so nothing covers
// the bottom rows of the fields, and any press brings it back.
TEST_F(PlayScreens, ReplayControlsHideWhileNobodyPressesAndComeBackOnAnyPress) {
    // Takes whichever replay the folder lists last. The order is not fixed, so the test must hold
    // for each replay kept there.
    std::filesystem::path round;
    for (const auto& e : std::filesystem::directory_iterator(RUNEPO_REPLAYS))
        if (e.path().extension() == ".rpl") round = e.path();
    std::ifstream in(round, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // Stored in the test's own folder first, so that choice 0 has a replay to open.
    ASSERT_TRUE(storeReplay(bytes, -1, 0));
    gameSettings.replayChoice = 0;
    ASSERT_TRUE(std::filesystem::exists(kForgedMaterial)) << kForgedMaterial;
    std::filesystem::create_directory_symlink(kForgedMaterial, dir.path() / "Material");
    C_Replay screen;
    attach(screen, SCENE_REPLAY);
    ASSERT_EQ(screen.status, ReplayStatus::Ok);

    // The strip's rows of the picture, drawn now.
    auto bottomRows = [&] {
        // Draws without updating, so taking a picture does not use up any of the strip's time. The
        // slice is the last 40 rows of a picture 640 wide, 25600 pixels.
        kit::clearScreen(nullptr);
        screen.draw();
        kit::flipScreen();
        const auto& shot = kit::headless::presentedFrame();
        return std::vector<std::uint32_t>(shot.end() - 640 * 40, shot.end());
    };
    frames(screen, C_Replay::kControlsShownFrames - 1);
    EXPECT_TRUE(screen.controlsShown());
    // The press starts the count again. Without that, the strip would be gone after the first of
    // the frames that follow; with it, it lasts through all of them and hides on the next.
    frame(screen, {kit::KEY_A});  // a key bound to nothing the screen uses still counts
    frames(screen, C_Replay::kControlsShownFrames - 1);
    EXPECT_TRUE(screen.controlsShown());
    const auto withStrip = bottomRows();
    frame(screen);
    EXPECT_FALSE(screen.controlsShown());
    frame(screen, {kit::KEY_Z});  // pauses: the picture under the strip stands still
    EXPECT_TRUE(screen.paused);
    EXPECT_TRUE(screen.controlsShown());
    const auto shownAgain = bottomRows();
    // The strip's time runs on while the replay is paused, so it hides here too.
    frames(screen, C_Replay::kControlsShownFrames);
    EXPECT_FALSE(screen.controlsShown());
    const auto hidden = bottomRows();
    // Both pictures come from the same paused moment, so the strip is what makes them differ. The
    // picture taken before the pause could also differ because play went on.
    EXPECT_NE(hidden, shownAgain);
    EXPECT_NE(withStrip, hidden);
    // Hidden, the rows show the fields: far more lit pixels than under the dark strip's box.
    auto lit = [](const std::vector<std::uint32_t>& rows) {
        return std::count_if(rows.begin(), rows.end(), [](std::uint32_t p) { return (p & 0xFF) > 0x80; });
    };
    EXPECT_GT(lit(hidden), lit(shownAgain));
}

}  // namespace
