// The COM player: walking, launching, hold-off, replanning, boosting, choosing and scoring;
// and the determinism of whole COM-versus-COM games.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "field/com_player.h"
#include "field/player_field.h"
#include "match/com_match.h"
#include "platform/kit.h"

namespace {

// The generator these fields draw from, as a match would own it.
kit::RandomState rng;

// Builds one field with no match around it, so a test can overwrite its cells, clock and target
// between calls to comThink. All fields share the file's rng, so tests that depend on particular
// draws seed it themselves.
std::unique_ptr<PlayerField> comField(int comLevel, int character = 0, int seed = 11) {
    field::FieldRules rules;
    rules.blockPattern = 1;
    rules.gameMode = MODE_FREE_COM;
    auto f = std::make_unique<PlayerField>();
    f->setUp(rng, 0, 2, seed, true, true, comLevel, rules);
    f->setCharacter(character);
    return f;
}

// Leaves columnSpace as it was; tests that need it to agree with the new cells call
// syncColumnSpace after placing their blocks.
void clearGrid(PlayerField& f) {
    for (auto& c : f.cells) c.fill(0);
    for (auto& c : f.starFlag) c.fill(0);
}

// columnSpace as the field keeps it: the row of each column's top block (16 when empty).
void syncColumnSpace(PlayerField& f) {
    for (int c = 0; c < 7; ++c) {
        // Row 0 is the top, so the scan runs downwards; a column with just its floor block gives
        // 15.
        int r = 0;
        while (r < 16 && f.cells[c][r] == 0) ++r;
        f.columnSpace[c] = r;
    }
}

TEST(ComWalk, OneColumnPerPeriod) {
    struct Case {
        int level;
        double hp;
        int period;
    };
    // Low hp does not push each level the same way: level 0 goes from 25 to 22 frames per column,
    // level 9 from 6 to 7.
    const Case cases[] = {{0, 10000.0, 25}, {0, 4999.0, 22},  {9, 10000.0, 6},
                          {9, 4000.0, 7},   {15, 10000.0, 2}, {16, 10000.0, 1}};
    for (const Case& c : cases) {
        auto f = comField(c.level);
        f->hp = c.hp;
        f->comThink(rng);  // plans at clock 1
        f->comTarget = 6;
        f->cursorColumn = 0;
        std::vector<int> moves;
        // The loop covers clocks 2 to 4 * period + 2; at period 25 the cursor steps at 25, 50, 75
        // and 100. Going from column 0 to 6 takes six steps and at most five fit, so no arrival or
        // launch disturbs the spacing.
        for (int i = 0; i < 4 * c.period + 1; ++i) {
            const int before = f->cursorColumn;
            f->comThink(rng);
            if (f->cursorColumn != before) moves.push_back(f->comClock);
        }
        ASSERT_GE(moves.size(), 3u) << c.level;
        // At period 1, clock 1 was already spent on the planning call, before the cursor was put
        // back to column 0, so the first step seen is on clock 2.
        EXPECT_EQ(moves[0], c.period == 1 ? 2 : c.period) << c.level;
        EXPECT_EQ(moves[1] - moves[0], c.period) << c.level;
    }
}

TEST(ComLaunch, DelayAndHoldOff) {
    struct Case {
        int level;
        double hp;
        // The clock of the third tick: at period 25, 100 and 125 are held over and 150 fires; at
        // period 22 the ticks are 110, 132 and 154.
        int launchClock;
    };
    // Ticks at multiples of the period from the launch delay on: two held over, the third fires.
    const Case cases[] = {
        {0, 10000.0, 150}, {0, 4000.0, 154}, {9, 10000.0, 24}, {15, 10000.0, 6}, {16, 10000.0, 4}};
    for (const Case& c : cases) {
        auto f = comField(c.level);
        f->hp = c.hp;
        f->comThink(rng);
        // Starting on the target removes the walking time, leaving the delay and the holds to
        // decide the clock.
        f->cursorColumn = f->comTarget;
        int launchedAt = 0;
        for (int i = 0; i < 400 && !launchedAt; ++i) {
            // The launching call also resets comClock, so the clock it runs at has to be worked
            // out beforehand.
            const int clock = f->comClock + 1;
            f->comThink(rng);
            if (f->launchPhase == LaunchPhase::Flying) launchedAt = clock;
        }
        EXPECT_EQ(launchedAt, c.launchClock) << c.level;
        // Plans come at clock 1, so level 16 is two ticks from its next one and the other levels
        // are 31.
        EXPECT_EQ(f->comClock, c.level == 16 ? -1 : -30);
        EXPECT_EQ(f->comHold, 1);  // top row empty: the next plan passes once
    }
}

TEST(ComLaunch, AToppedFieldLaunchesAtTheFirstOpportunity) {
    auto f = comField(15);
    // With a block in the top row the launch leaves comHold at -1, where DelayAndHoldOff sees 1
    // over an empty top row.
    f->cells[0][0] = 1;
    f->comThink(rng);
    f->comTarget = 4;
    f->cursorColumn = 4;
    f->comHold = 0;
    f->comThink(rng);  // clock 2: fires
    EXPECT_EQ(f->launchPhase, LaunchPhase::Flying);
    EXPECT_EQ(f->comHold, -1);
}

TEST(ComLaunch, AFullTargetColumnForcesANewPlan) {
    auto f = comField(15);
    f->comThink(rng);
    clearGrid(*f);
    // Touching cells hold different values throughout, column 2 included, so the position offers
    // no group of equal blocks.
    for (int c = 0; c < 7; ++c) f->cells[c][15] = 1 + c % 2;
    for (int r = 0; r < 16; ++r) f->cells[2][r] = 3 + r % 2;
    syncColumnSpace(*f);
    f->comTarget = 2;
    f->cursorColumn = 2;
    // A full column discards even a hold of 5, and the clock restarts instead of waiting it out.
    f->comHold = 5;
    f->comThink(rng);  // clock 2: at the target, column full
    EXPECT_EQ(f->comClock, -1);
    EXPECT_EQ(f->comHold, -1);
    f->comThink(rng);
    f->comThink(rng);  // clock 1: plans again
    EXPECT_EQ(f->comClock, 1);
    // Full columns score -255, as FullColumnAndSettleSimulation checks, so the new plan goes
    // elsewhere.
    EXPECT_NE(f->comTarget, 2);
}

TEST(ComBoost, ThresholdByComLevelAndSpeedLevel) {
    struct Case {
        int comLevel, level, tallestTop;
        bool boosts;
    };
    // tallestTop is a row counted from the top, so a larger number means a lower stack. Level 9
    // boosts with the highest block in row 7 but not in row 6; for level 0 the limit moves from
    // row 10 to row 12 at speed level 64.
    const Case cases[] = {{9, 1, 7, true},  {9, 1, 6, false}, {16, 1, 3, true},  {16, 1, 2, false},
                          {0, 1, 10, true}, {0, 1, 9, false}, {0, 64, 12, true}, {0, 64, 11, false},
                          {15, 1, 4, true}, {15, 1, 3, false}};
    for (const Case& c : cases) {
        auto f = comField(c.comLevel);
        clearGrid(*f);
        f->cells[5][c.tallestTop] = 2;
        f->level = c.level;
        f->comClock = 500;  // no plan this frame
        f->riseAccum = 0.0;
        f->comThink(rng);
        EXPECT_EQ(f->riseAccum, c.boosts ? 199.0 : 0.0)
            << c.comLevel << " " << c.level << " " << c.tallestTop;
    }
    // Stack height is not the sole condition: at a riseSpeed of 120.0 even level 16 over an empty
    // grid leaves riseAccum alone.
    auto fast = comField(16);
    clearGrid(*fast);
    fast->riseSpeed = 120.0;
    fast->comClock = 500;
    fast->comThink(rng);
    EXPECT_EQ(fast->riseAccum, 0.0);
}

TEST(ComChoose, TiesAreDrawnAmongTheBest) {
    auto f = comField(9);
    std::set<int> picked;
    rng.seed(5);
    for (int i = 0; i < 200; ++i) {
        // choose zeroes comScores and counts the ties in comBestCount, so its inputs are set again
        // for each draw.
        f->comScores = {5, 0, 5, -3, 0, 0, 5};
        f->comBestScore = 5;
        f->comBestCount = 0;
        f->comBestFlags.fill(0);
        picked.insert(ComPlayer::choose(*f, rng));
        EXPECT_EQ(f->comBestCount, 3);
        EXPECT_EQ(f->comScores, (std::array<int, 7>{}));
    }
    EXPECT_EQ(picked, (std::set<int>{0, 2, 6}));
}

TEST(ComChoose, NoPreferenceAvoidsTheTallestStacks) {
    struct Case {
        std::array<int, 7> scores;
        std::array<int, 7> tops;
        std::set<int> allowed;
    };
    // With no score above 0, the pick falls on columns whose top differs from comLowestTop, those
    // at -255 included. In the first case the smallest top is 5, which rules out columns 2 and 5;
    // in the third all tops are 8, so excluding them would leave nothing and each column stays
    // possible.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0}, {9, 9, 5, 9, 9, 5, 9}, {0, 1, 3, 4, 6}},
        {{-255, -1, -255, -2, -255, -255, -255}, {9, 4, 9, 9, 9, 9, 9}, {0, 2, 3, 4, 5, 6}},
        {{0, 0, 0, 0, 0, 0, 0}, {8, 8, 8, 8, 8, 8, 8}, {0, 1, 2, 3, 4, 5, 6}},
    };
    rng.seed(6);
    for (const Case& c : cases) {
        auto f = comField(9);
        std::set<int> picked;
        for (int i = 0; i < 300; ++i) {
            f->comScores = c.scores;
            f->comTops = c.tops;
            // The smallest row number belongs to the tallest stack.
            f->comLowestTop = *std::min_element(c.tops.begin(), c.tops.end());
            f->comBestScore = 0;
            f->comBestCount = 0;
            for (int s : c.scores) f->comBestScore = std::max(f->comBestScore, s);
            picked.insert(ComPlayer::choose(*f, rng));
        }
        EXPECT_EQ(picked, c.allowed);
    }
}

// Blue (1) pieces around columns 1..2 with a star, a blue under green in column 5.
void evaluatorPosition(PlayerField& f) {
    clearGrid(f);
    const int ground[7] = {2, 3, 2, 3, 2, 3, 2};
    for (int c = 0; c < 7; ++c) f.cells[c][15] = ground[c];
    f.cells[1][13] = 1;
    f.cells[1][14] = 1;
    f.cells[2][14] = 1;
    f.starFlag[2][14] = 1;
    f.cells[5][13] = 4;
    f.cells[5][14] = 1;
    // Direct writes to cells do not update columnSpace; it becomes 13 for columns 1 and 5, 14 for
    // column 2 and 15 elsewhere.
    syncColumnSpace(f);
    // Row 15 of the copy is what an earlier plan's settle simulation left there.
    for (int c = 0; c < 7; ++c) f.comCells[c][15] = ground[c];
}

TEST(ComScore, EvaluatorsOnAKnownPosition) {
    struct Case {
        int character;
        int comLevel;
        std::array<int, 7> scores;
        int target;
    };
    const Case cases[] = {
        {0, 9, {22, 21, 152, 121, 20, 0, 20}, 2},   // E1
        {6, 9, {50, 30, 180, 130, 10, 0, 10}, 2},   // E2
        {4, 9, {21, 50, 171, 111, 1, 0, 1}, 2},     // E4
        {1, 9, {50, 30, 180, 130, 10, 1, 10}, 2},   // E2 with the chain-setup term
        {6, 16, {50, 30, 170, 130, 10, 1, 10}, 2},  // E3 on nextQueue[1], with the chain-setup term
    };
    for (const Case& c : cases) {
        auto f = comField(c.comLevel, c.character);
        evaluatorPosition(*f);
        f->nextQueue = {1, 1, 3, 3, 3};
        // The 5 occurs nowhere in the position, so scoring slot 0 instead of slot 1 would change
        // the result.
        if (c.comLevel == 16) f->nextQueue[0] = 5;
        ComPlayer::plan(*f, rng);
        const field::ComStrategy& s = ComPlayer::strategyOf(*f);
        for (int col = 0; col < 7; ++col)
            EXPECT_EQ(ComPlayer::scoreColumn(*f, col, 1, s), c.scores[col]) << c.character << " col " << col;
        // Column 2 has the single highest score in each case, 152 against 121 in the first, so no
        // tie is drawn and rng cannot sway the target.
        EXPECT_EQ(f->comTarget, c.target);
    }
}

TEST(ComScore, FullColumnAndSettleSimulation) {
    for (int character : {0, 3}) {  // 3 simulates the settle before scoring
        auto f = comField(9, character);
        clearGrid(*f);
        for (int c = 0; c < 7; ++c) f->cells[c][15] = 2 + c % 2;
        f->cells[3][14] = 4;
        f->cells[3][13] = 5;
        // These three 2s are what the settle simulation removes: for character 3 the 1 above them
        // drops from row 9 to row 12 of comCells, while for character 0 row 12 still holds a 2.
        for (int r = 10; r <= 12; ++r) f->cells[3][r] = 2;
        f->cells[3][9] = 1;
        for (int r = 0; r < 15; ++r) f->cells[6][r] = 4 + r % 2;
        syncColumnSpace(*f);
        for (int c = 0; c < 7; ++c) f->comCells[c][15] = f->cells[c][15];
        f->nextQueue[0] = 1;
        ComPlayer::plan(*f, rng);
        const field::ComStrategy& s = ComPlayer::strategyOf(*f);
        EXPECT_EQ(ComPlayer::scoreColumn(*f, 3, 1, s), character == 3 ? 0 : 20);
        EXPECT_EQ(f->comCells[3][12], character == 3 ? 1 : 2);
        EXPECT_EQ(ComPlayer::scoreColumn(*f, 6, 1, s), -255);
    }
}

// Plays a fixed-seed COM game for `frames` frames, starting a new round after each knock-out.
std::unique_ptr<ComMatch> playCom(int frames) {
    field::FieldRules rules;
    rules.gameMode = MODE_FREE_COM;
    rules.blockPattern = 0;
    auto match = std::make_unique<ComMatch>(RoundPlayer{.character = 3, .comLevel = 12},
                                            RoundPlayer{.character = 7, .comLevel = 9}, rules);
    // Later round seeds come from the kit's generator, so it is reset here; otherwise a second run
    // would carry on from where the first left it.
    kit::seedRandom(2024);
    match->startRound(777);
    for (int i = 0; i < frames; ++i) {
        if (match->frame()) {
            match->finishRound();
            match->startRound(kit::randomUpTo(1 << 30));
        }
    }
    return match;
}

// Doubles such as hp and riseAccum are compared exactly, without a tolerance, because a replay has
// to repeat the same arithmetic step by step.
void expectSameState(const PlayerField& a, const PlayerField& b) {
    EXPECT_EQ(a.cells, b.cells);
    EXPECT_EQ(a.starFlag, b.starFlag);
    EXPECT_EQ(a.nextQueue, b.nextQueue);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.hp, b.hp);
    EXPECT_EQ(a.riseAccum, b.riseAccum);
    EXPECT_EQ(a.risePixels, b.risePixels);
    EXPECT_EQ(a.incoming, b.incoming);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.chain, b.chain);
    EXPECT_EQ(a.comClock, b.comClock);
    EXPECT_EQ(a.comTarget, b.comTarget);
    EXPECT_EQ(a.cursorColumn, b.cursorColumn);
    EXPECT_EQ(a.erasedTotal, b.erasedTotal);
    EXPECT_EQ(a.starCountdown, b.starCountdown);
}

TEST(ComDeterminism, SameSeedSameGame) {
    const auto first = playCom(20000);
    const auto second = playCom(20000);
    EXPECT_EQ(first->playFrame(), second->playFrame());
    expectSameState(first->field1, second->field1);
    expectSameState(first->field2, second->field2);
    // Two games in which nothing happened would also match, so at least one block must have been
    // erased.
    EXPECT_GT(first->field1.erasedTotal + first->field2.erasedTotal, 0);
}

}  // namespace
