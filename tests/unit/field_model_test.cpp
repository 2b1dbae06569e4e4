// Field set-up, the shared grid rules and the guards against out-of-range settings.
#include <gtest/gtest.h>

#include <memory>

#include "field/com_player.h"
#include "field/player_field.h"

namespace {

// The generator these fields draw from, as a match would own it.
kit::RandomState rng;

// Pattern 1 is a fixed choice, so set-up draws nothing for it; pattern 0 asks for a random one.
field::FieldRules quietRules() {
    field::FieldRules r;
    r.blockPattern = 1;
    return r;
}

// The order matters: setUp stores the rules, and setCharacter then picks its tables by them. All
// fields share one generator that no test resets, so whatever a test expects of a seed must hold
// wherever that generator stands.
std::unique_ptr<PlayerField> setUpField(int seed, int handicap = 0, field::FieldRules rules = quietRules()) {
    auto f = std::make_unique<PlayerField>();
    f->setUp(rng, handicap, 1, seed, false, true, 9, rules);
    f->setCharacter(0);
    return f;
}

TEST(FieldSetUp, StartsWithSevenFullRowsAndNoGroupOfThree) {
    for (int seed : {1, 2, 77, 12345, 99999}) {
        auto f = setUpField(seed);
        // The argument is the last row counted, so 15 takes in the whole grid; a smaller one would
        // leave the lower rows at 0 and let the check below pass unproved.
        f->computeGroups(15);
        for (int col = 0; col < 7; ++col) {
            for (int r = 0; r < 16; ++r) {
                // Row 0 is the top. Rows 0 to 8 are empty and 9 to 15 filled, which gives the
                // seven full rows and a column space of 9.
                if (r < 9) {
                    EXPECT_EQ(f->cells[col][r], 0);
                } else {
                    EXPECT_TRUE(f->cells[col][r] >= 1 && f->cells[col][r] <= 5);
                }
                EXPECT_LT(f->groupSize[col][r], 3) << seed << " " << col << " " << r;
                EXPECT_EQ(f->starFlag[col][r], 0);
            }
            EXPECT_EQ(f->columnSpace[col], 9);
        }
        for (int c : f->nextQueue) EXPECT_TRUE(c >= 1 && c <= 5);
        EXPECT_TRUE(f->starCountdown >= 0 && f->starCountdown <= 6);
        EXPECT_EQ(f->hp, 10000.0);
        EXPECT_EQ(f->nextLevelFrame, 360);
        EXPECT_EQ(f->phase, FieldPhase::Idle);
        EXPECT_EQ(f->comHold, 2);
        EXPECT_EQ(f->comTarget, 3);
    }
}

TEST(FieldSetUp, SameSeedGivesSameFieldQueueAndCountdown) {
    auto a = setUpField(4242);
    auto b = setUpField(4242);
    auto c = setUpField(4243);
    EXPECT_EQ(a->cells, b->cells);
    EXPECT_EQ(a->nextQueue, b->nextQueue);
    EXPECT_EQ(a->starCountdown, b->starCountdown);
    EXPECT_NE(a->cells, c->cells);
    // A random block pattern is one more draw, so it changes the rows.
    field::FieldRules randomPattern = quietRules();
    randomPattern.blockPattern = 0;
    auto d = setUpField(4242, 0, randomPattern);
    // The countdown stays while the rows change, which fits a pattern draw that comes after the
    // countdown's.
    EXPECT_EQ(d->starCountdown, a->starCountdown);
    EXPECT_NE(d->cells, a->cells);
}

TEST(FieldSetUp, HandicapFactorsByRepeatedMultiplication) {
    struct Case {
        int h;
        double power, pace;
    };
    // EXPECT_EQ compares doubles exactly, so the products are written out step by step; std::pow
    // could differ in the last bit. Power changes by 1.1 a step both ways, pace by 1.03 upwards
    // but 1.08 downwards. Handicap 40 expects the values of 9, the upper limit.
    const Case cases[] = {
        {0, 1.0, 1.0},
        {2, 1.1 * 1.1, 1.03 * 1.03},
        {-2, 1.0 / (1.1 * 1.1), 1.0 / (1.08 * 1.08)},
        {9, 1.1 * 1.1 * 1.1 * 1.1 * 1.1 * 1.1 * 1.1 * 1.1 * 1.1,
         1.03 * 1.03 * 1.03 * 1.03 * 1.03 * 1.03 * 1.03 * 1.03 * 1.03},
        {40, 1.1 * 1.1 * 1.1 * 1.1 * 1.1 * 1.1 * 1.1 * 1.1 * 1.1,
         1.03 * 1.03 * 1.03 * 1.03 * 1.03 * 1.03 * 1.03 * 1.03 * 1.03},
    };
    for (const Case& c : cases) {
        auto f = setUpField(1, c.h);
        EXPECT_EQ(f->powerFactor, c.power) << c.h;
        EXPECT_EQ(f->paceFactor, c.pace) << c.h;
    }
    EXPECT_DOUBLE_EQ(setUpField(1, 2)->powerFactor, 1.21);
    EXPECT_DOUBLE_EQ(setUpField(1, 2)->paceFactor, 1.0609);
    EXPECT_DOUBLE_EQ(setUpField(1, -2)->paceFactor, 1 / 1.1664);
}

TEST(FieldGrid, ColumnTop) {
    auto f = setUpField(1);
    // Set-up has filled rows 9 to 15, so the grid is cleared before cells are placed by hand.
    for (auto& c : f->cells) c.fill(0);
    EXPECT_EQ(f->columnTop(0), 15);  // empty
    f->cells[1][15] = 2;
    // An empty column and one with only its bottom cell filled both give 15, so a caller can't
    // tell them apart by this result.
    EXPECT_EQ(f->columnTop(1), 15);  // only row 15
    f->cells[2][14] = 2;
    EXPECT_EQ(f->columnTop(2), 14);
    f->cells[3][0] = 1;
    f->cells[3][15] = 1;
    // The gap between rows 0 and 15 doesn't matter: the highest filled cell decides.
    EXPECT_EQ(f->columnTop(3), 0);
    EXPECT_FALSE(f->topRowEmpty());
    // One column reaching row 0 is enough to end topRowEmpty, but not enough for allColumnsTopped.
    EXPECT_FALSE(f->allColumnsTopped());
}

TEST(FieldGrid, GroupsIgnoreRowsAfterTheLastAndDiagonals) {
    auto f = setUpField(1);
    for (auto& c : f->cells) c.fill(0);
    // Three blue in rows 14..15, an L of red across rows 12..14, a diagonal pair of green.
    f->cells[0][14] = 1;
    f->cells[0][15] = 1;
    f->cells[1][15] = 1;
    f->cells[3][12] = 2;
    f->cells[3][13] = 2;
    f->cells[4][13] = 2;
    f->cells[4][14] = 2;
    f->cells[5][5] = 4;
    f->cells[6][6] = 4;
    // Rows 14 and 15 are left out entirely: their cells get 0 and add nothing to groups above. The
    // red group has four cells, but only (3,12), (3,13) and (4,13) count, so its size is 3.
    f->computeGroups(13);
    EXPECT_EQ(f->groupSize[0][14], 0);
    EXPECT_EQ(f->groupSize[0][15], 0);
    EXPECT_EQ(f->groupSize[3][12], 3);
    EXPECT_EQ(f->groupSize[4][13], 3);
    EXPECT_EQ(f->groupSize[4][14], 0);
    EXPECT_EQ(f->groupSize[5][5], 1);
    EXPECT_EQ(f->groupSize[6][6], 1);
    EXPECT_EQ(f->groupSize[2][2], 0);
    // With every row included, the blue cells join up to 3 and the red group gains (4,14) to make
    // 4.
    f->computeGroups(15);
    EXPECT_EQ(f->groupSize[0][14], 3);
    EXPECT_EQ(f->groupSize[4][14], 4);
}

TEST(FieldBadInput, OutOfRangeSettingsAreClampedOrFallBack) {
    field::FieldRules rules = quietRules();
    rules.blockPattern = 42;
    rules.attackRate = 0;
    auto f = std::make_unique<PlayerField>();
    // COM levels are held to 0 to 16, so 99 becomes 16 and -4 becomes 0. Pattern 42 has no
    // expectation of its own; set-up just has to get through with it.
    f->setUp(rng, 0, 1, 5, true, true, 99, rules);
    EXPECT_EQ(f->comLevel, 16);
    f->setUp(rng, 0, 1, 5, true, true, -4, rules);
    EXPECT_EQ(f->comLevel, 0);

    f->setCharacter(25);  // no table, no bias, COM strategy of character 6
    EXPECT_EQ(f->chainTable, field::kPlainChainTable);
    EXPECT_EQ(f->starBias, 0);
    const field::ComStrategy& s = ComPlayer::strategyOf(*f);
    EXPECT_FALSE(s.settleSimulation);
    EXPECT_EQ(s.evaluator, field::Evaluator::E2);
    // A negative character is replaced by 0 in the field itself, unlike 25 above, which is tested
    // only through its fallbacks.
    f->setCharacter(-3);
    EXPECT_EQ(f->character, 0);

    // Attack rate 0 counts as 1: one point is one unit.
    f->incoming = f->incomingReady = 3;
    // A single update must use up all 3 waiting points.
    f->update(rng, 1, false);
    EXPECT_EQ(f->incoming, 0);
}

TEST(FieldMedia, MissingFilesGiveInvalidHandlesAndRoundsReleaseCleanly) {
    field::FieldRules rules = quietRules();
    auto f = std::make_unique<PlayerField>();
    // The same object goes through two rounds, so the second load follows a release. Character 30
    // also takes loading past the end of the character tables.
    for (int round = 0; round < 2; ++round) {
        f->setUp(rng, 0, 2, 8, false, true, 9, rules);
        f->setCharacter(round == 0 ? 8 : 30);
        f->loadMedia(round == 0);
        EXPECT_EQ(f->media.fieldBack.get(), -1);
        EXPECT_EQ(f->media.blocks[1].get(), -1);
        EXPECT_EQ(f->media.faceNormal[0].get(), -1);
        f->update(rng, 1, false);  // sounds of -1 play nothing
        f->releaseRoundImages();
    }
}

TEST(FieldCharacters, AbilitiesSwitchTablesAndBiases) {
    field::FieldRules on = quietRules();
    field::FieldRules off = quietRules();
    off.abilitiesOn = false;
    auto f = std::make_unique<PlayerField>();
    for (int c = 0; c <= 11; ++c) {
        // Rules enter only through setUp, so it runs again before each setCharacter to switch
        // abilities on or off.
        f->setUp(rng, 0, 1, 5, false, true, 0, on);
        f->setCharacter(c);
        EXPECT_EQ(f->chainTable, field::kChainTables[c]);
        EXPECT_EQ(f->starBias, field::kStarBias[c]);
        EXPECT_EQ(f->faceFrameLengths, field::kFaceFrameLengths[c]);
        f->setUp(rng, 0, 1, 5, false, true, 0, off);
        f->setCharacter(c);
        EXPECT_EQ(f->chainTable, field::kPlainChainTable);
        EXPECT_EQ(f->starBias, 0);
    }
    // The loop compares fields with the table itself and would follow any edit to it; this fixed
    // number notices a change to that entry.
    EXPECT_EQ(field::kChainTables[7][13], 1885);
}

}  // namespace
