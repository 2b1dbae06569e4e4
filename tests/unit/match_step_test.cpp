// The match is one step of its own: showing it (the presentation step and drawing) never changes
// it, so frames that are not drawn, faster playback and seeking all reach the same match.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "data/music_choice.h"
#include "data/replay_file.h"
#include "match/play_round.h"
#include "match/replay_runner.h"
#include "modes/two_player_play.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "support/headless_kit_test.h"
#include "support/screen_test.h"
#include "support/temp_workdir.h"

namespace {

// A headless kit to draw on; no pictures are loaded, so drawing draws empty handles.
using MatchStep = HeadlessKitTest;

// Field 1 at 15 HP with its stack touching the top row and a block about to land on two of its
// colour: the next frame drains it below 0 while the block flies, and the chain then heals it.
void setUpNearKnockout(PlayRound& round) {
    field::FieldRules rules;
    rules.gameMode = MODE_VERSUS;
    rules.blockPattern = 1;
    round.field1.setUp(round.random, 0, 1, 4321, false, true, 9, rules);
    round.field2.setUp(round.random, 0, 2, 4321, false, true, 9, rules);
    round.startRound();
    round.phase = PLAY_RUNNING;
    PlayerField& f = round.field1;
    for (auto& column : f.cells) column.fill(0);
    for (int r = 0; r < field::kRows; ++r) f.cells[0][r] = 1 + r % 2;  // touches row 0, no group
    f.cells[3][12] = f.cells[3][13] = 3;
    f.cells[3][14] = 1;
    f.cells[3][15] = 2;
    f.computeGroups(field::kRows - 1);
    f.hp = 15.0;
    f.nextQueue[0] = 3;
    f.launchColumn = f.cursorColumn = 3;
    f.launchPhase = LaunchPhase::Flying;
    f.launchY = 12 * 26 + 85 - 20;  // one frame short of resting on row 12
}

TEST_F(MatchStep, ANearKnockoutPlaysTheSameWhetherDrawnOrNot) {
    PlayRound drawn(2), undrawn(2);
    setUpNearKnockout(drawn);
    setUpNearKnockout(undrawn);
    for (int frame = 0; frame < 6; ++frame) {
        drawn.advance({0, 0});
        drawn.present(PLAY_RUNNING);
        drawn.drawFields(PLAY_RUNNING);
        undrawn.advance({0, 0});
        const field::MatchState a = drawn.save(), b = undrawn.save();
        SCOPED_TRACE(frame);
        EXPECT_TRUE(a.fields == b.fields)
            << "HP " << a.fields[0].hp << " drawn, " << b.fields[0].hp << " not";
    }
    EXPECT_EQ(undrawn.field1.chain, 1) << "the block landed and erased";
    EXPECT_EQ(undrawn.field1.hp, 110.0) << "the chain healed from 0, not from below it";
}

// A versus round of two human fields with no pictures or sounds.
void setUpVersus(PlayRound& round) {
    field::FieldRules rules;
    rules.gameMode = MODE_VERSUS;
    round.field1.setUp(round.random, 0, 1, 99, false, true, 9, rules);
    round.field2.setUp(round.random, 0, 2, 99, false, true, 9, rules);
    round.startRound();
}

// The count-down, the pause and the end confirmation are the round's own state, moved by the
// buttons it is given; its sounds come out as events and are never played by the step.
TEST_F(MatchStep, CountdownPauseAndConfirmationFollowTheButtons) {
    PlayRound round(2);
    setUpVersus(round);
    std::vector<int> ticks;
    for (int frame = 1; round.phase == PLAY_COUNTDOWN; ++frame) {
        const RoundEvents e = round.advance({BUTTON_PAUSE, BUTTON_PAUSE});  // no pause before play
        if (e.sounds & ROUND_COUNT_TICK) ticks.push_back(frame);
        if (e.sounds & ROUND_COUNT_START) ticks.push_back(-frame);
    }
    EXPECT_EQ(ticks, (std::vector<int>{60, 120, 180, -240}));
    EXPECT_TRUE(kit::headless::playingSounds().empty());

    const RoundEvents paused = round.advance({0, BUTTON_PAUSE});
    EXPECT_EQ(paused.pauser, 2);
    EXPECT_EQ(paused.sounds, ROUND_PAUSE);
    ASSERT_EQ(round.phase, PLAY_PAUSED);
    const std::uint32_t still = checksum(round.saveRound());
    for (int i = 0; i < 30; ++i) round.advance({BUTTON_LAUNCH | BUTTON_LEFT, BUTTON_LAUNCH});
    EXPECT_EQ(checksum(round.saveRound()), still) << "a paused round stands still";
    round.resume();
    EXPECT_EQ(round.advance({}).pauser, 0);
    EXPECT_EQ(round.phase, PLAY_RUNNING);

    // After the end: A confirms from the 60th frame once settled, Start of player 1 at once, and
    // Start of player 2 never.
    struct Case {
        RoundButtons buttons;
        int afterFrames;
        bool confirms;
    };
    const Case cases[] = {
        {{BUTTON_LAUNCH, 0}, 58, false},
        {{0, BUTTON_LAUNCH}, 59, true},
        {{BUTTON_PAUSE, 0}, 0, true},
        {{0, BUTTON_PAUSE}, 80, false},
        {{0, 0}, 80, false},
    };
    const RoundState running = round.saveRound();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.afterFrames);
        round.restoreRound(running);
        round.phase = PLAY_ENDED;
        round.field1.hp = 0;
        for (int i = 0; i < c.afterFrames; ++i) ASSERT_FALSE(round.advance({}).confirmed);
        const RoundStanding before = round.standing();
        const RoundEvents e = round.advance(c.buttons);
        EXPECT_EQ(e.confirmed, c.confirms);
        EXPECT_EQ(round.phase, c.confirms ? PLAY_LEAVING : PLAY_ENDED);
        if (c.confirms) {
            EXPECT_EQ(e.standing.score, before.score);
            EXPECT_EQ(e.standing.hp1, 0);
            EXPECT_EQ(e.standing.frames, before.frames);
        }
    }
}

// What a rollback needs: a round restored from its saved state and given the same buttons again
// reaches the same states with the same events.
TEST_F(MatchStep, ARestoredRoundReplaysTheSameStatesAndEvents) {
    PlayRound round(2);
    setUpVersus(round);
    kit::RandomState buttonsRandom;
    buttonsRandom.seed(5);
    std::vector<RoundButtons> buttons(1500);
    for (RoundButtons& b : buttons)
        b = {std::uint8_t(buttonsRandom.upTo(31) & ~BUTTON_PAUSE),
             std::uint8_t(buttonsRandom.upTo(31) & ~BUTTON_PAUSE)};
    const auto run = [&](std::size_t from, std::size_t to, std::vector<std::uint32_t>& sums) {
        for (std::size_t f = from; f < to; ++f) {
            const RoundEvents e = round.advance(buttons[f]);
            sums.push_back(checksum(round.saveRound()) ^ e.fieldSounds[0] ^ (e.fieldSounds[1] << 16) ^
                           (std::uint32_t(e.sounds) << 24));
        }
    };
    std::vector<std::uint32_t> straight, again;
    run(0, 600, straight);
    const RoundState at600 = round.saveRound();
    run(600, buttons.size(), straight);
    round.restoreRound(at600);
    again.assign(straight.begin(), straight.begin() + 600);
    run(600, buttons.size(), again);
    EXPECT_EQ(again, straight);
}

std::vector<std::filesystem::path> recordedRounds() {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(RUNEPO_REPLAYS))
        if (e.path().extension() == ".rpl") files.push_back(e.path());
    return files;
}

// Shows a replay as the replay screen does at `speed` (steps a drawing), and hands every state it
// reaches after a whole number of drawings to `seen`.
template <typename Seen>
void watch(const Replay& replay, int speed, Seen seen) {
    ReplayRunner runner;
    runner.start(replay, false);
    bool more = true;
    while (more) {
        for (int i = 0; i < speed && more; ++i) more = runner.step();
        runner.round.present(PLAY_RUNNING);
        runner.round.drawFields(PLAY_RUNNING);
        seen(runner.frame(), runner.round.save());
    }
    EXPECT_TRUE(runner.matchesRecording());
}

TEST_F(MatchStep, DoubleSpeedPlaybackReachesTheMatchesOfNormalSpeed) {
    const auto files = recordedRounds();
    ASSERT_GE(files.size(), 5u);
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        Replay replay;
        ASSERT_EQ(decodeReplay(bytes.data(), bytes.size(), replay), ReplayStatus::Ok);
        std::vector<field::MatchState> normal;
        watch(replay, 1, [&](int, const field::MatchState& state) { normal.push_back(state); });
        int differing = 0;
        watch(replay, 2, [&](int frame, const field::MatchState& state) {
            if (!(state.fields == normal[std::size_t(frame - 1)].fields)) ++differing;
        });
        EXPECT_EQ(differing, 0);
    }
}

// The player's own music tracks choose what plays, never how the match starts.
class MatchStart : public ScreenTest {};

TEST_F(MatchStart, UserMusicDoesNotChangeTheStartOfARandomMusicRound) {
    for (int clock = 0; clock < 12; ++clock) {
        SCOPED_TRACE(clock);
        field::MatchState starts[2];
        for (int withUserTracks = 0; withUserTracks < 2; ++withUserTracks) {
            kit::shutdownKit();
            kit::headless::setClockStart(clock * 7919);
            ASSERT_EQ(kit::initialiseKit(), 0);
            kit::seedRandom(clock);
            dir.write(kUserMusicConfigPath, withUserTracks ? "0\n0\n0\n0\n0" : kDefaultUserMusicConfig);
            gameSettings.mode = MODE_VERSUS;
            gameSettings.bgmNumber = kRandomTrack;
            C_2Player_Play screen;
            attach(screen, SCENE_TWO_PLAYER);
            starts[withUserTracks] = screen.round.save();
        }
        EXPECT_TRUE(starts[0].fields == starts[1].fields);
        EXPECT_TRUE(starts[0].random.generator == starts[1].random.generator);
    }
    kit::headless::setClockStart(0);
}

}  // namespace
