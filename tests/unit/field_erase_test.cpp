// Erasing, chains, points, star blocks, character abilities, waits, settling, HP and knock-out.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "field/player_field.h"

namespace {

// The generator these fields draw from, as a match would own it.
kit::RandomState rng;

using Cells = std::vector<std::pair<int, int>>;  // (column, row)

// Builds a versus field and then wipes its starting blocks. columnSpace counts the free rows of a
// column, so it has to be set to 16 by hand to agree with the empty grid.
std::unique_ptr<PlayerField> emptyField(int character = 0, int handicap = 0, bool abilities = true,
                                        int seed = 9) {
    field::FieldRules rules;
    rules.blockPattern = 1;
    rules.gameMode = MODE_VERSUS;
    rules.abilitiesOn = abilities;
    auto f = std::make_unique<PlayerField>();
    f->setUp(rng, handicap, 1, seed, false, true, 9, rules);
    f->setCharacter(character);
    for (auto& c : f->cells) c.fill(0);
    f->columnSpace.fill(16);
    return f;
}

// Writes colours only and leaves columnSpace at 16. Tests that erase such blocks therefore see
// values above 16, for example 18 after two blocks of one column go.
void put(PlayerField& f, int colour, const Cells& where) {
    for (auto [c, r] : where) f.cells[c][r] = colour;
}

// Runs one erase step from the current cells and returns the points it made.
int eraseOnce(PlayerField& f) {
    // The erase phase works from groupSize, so the groups must be counted after the blocks are
    // placed and before update runs. 13 is the last row counted.
    f.computeGroups(13);
    f.phase = FieldPhase::Erase;
    const int before = f.score;
    f.update(rng, 1, false);
    return f.score - before;
}

// A group of three is enough to erase, and row 13 is the lowest row in which blocks count.
const Cells kThreeInARow = {{0, 13}, {1, 13}, {2, 13}};

// Three blocks give 180 and four give 260, times the number of the chain step: 18 steps before
// make 19 * 180 = 3420. The factor stops at 20, so 25 steps before still give 3600. A handicap
// multiplies or divides by 1.1 per level and the fraction is dropped. Character 7 has its own
// values: 3 * 1885 = 5655.
TEST(FieldErase, PointsFormula) {
    struct Case {
        int handicap, chainBefore, character;
        Cells blue, red;
        int points;
    };
    const Case cases[] = {
        {0, 0, 0, kThreeInARow, {}, 180},
        {0, 0, 0, {{0, 13}, {1, 13}, {2, 13}, {3, 13}}, {}, 260},
        {0, 1, 0, kThreeInARow, {}, 360},
        {0, 0, 0, kThreeInARow, {{4, 13}, {5, 13}, {6, 13}}, 360},
        {0, 18, 0, kThreeInARow, {}, 3420},
        {0, 19, 0, kThreeInARow, {}, 3600},
        {0, 25, 0, kThreeInARow, {}, 3600},
        {1, 0, 0, kThreeInARow, {}, 198},                          // 180 x 1.1 = 198.00000000000003
        {-1, 0, 0, kThreeInARow, {}, 163},                         // 180 / 1.1 = 163.6
        {3, 0, 0, {{0, 13}, {1, 13}, {2, 13}, {3, 13}}, {}, 346},  // 260 x 1.331
        {0, 13, 7, kThreeInARow, {}, 5655},                        // character 7's 14th step: 1885
    };
    for (const Case& c : cases) {
        auto f = emptyField(c.character, c.handicap);
        put(*f, 1, c.blue);
        put(*f, 2, c.red);
        f->chain = c.chainBefore;
        EXPECT_EQ(eraseOnce(*f), c.points) << c.handicap << " " << c.chainBefore;
        EXPECT_EQ(f->chain, c.chainBefore + 1);
        EXPECT_EQ(f->phase, FieldPhase::EraseWait);
        // The wait starts at 45 for each handicap in the table. Handicap acts on how fast it runs
        // down, not on this start value.
        EXPECT_EQ(f->waitTimer, 45.0);
        EXPECT_EQ(f->erasedTotal, int(c.blue.size() + c.red.size()));
        EXPECT_TRUE(f->erasedThisStep);
    }
}

// The group is the three cells in rows 12 and 13; the fourth block touches it from row 14 but
// takes no part.
TEST(FieldErase, ChainMarkIsTheSecondErasedCellAndRow14NeverErases) {
    auto f = emptyField();
    put(*f, 3, {{4, 12}, {4, 13}, {4, 14}, {5, 12}});
    f->groupSize[4][14] = 4;  // even a stale size in row 14 is erased only from rows 0..14 scan
    eraseOnce(*f);
    // The scan goes row by row, so the cell after (4, 12) is (5, 12). A scan by columns would have
    // given (4, 13).
    EXPECT_EQ(f->chainMarkColumn, 5);
    EXPECT_EQ(f->chainMarkRow, 12);
    EXPECT_EQ(f->cells[4][14], 3);
    // 16 from the helper plus the two blocks erased in this column; the one in row 14 adds
    // nothing.
    EXPECT_EQ(f->columnSpace[4], 18);
    EXPECT_EQ(f->columnSpace[5], 17);
}

// A lone block forms no group, so the step finds nothing, and that is how a chain finishes: the
// count returns to 0 and the phase to Idle.
TEST(FieldErase, AnEmptyStepEndsTheChain) {
    auto f = emptyField();
    f->cells[0][13] = 1;
    f->chain = 4;
    f->hp = 8000.0;
    EXPECT_EQ(eraseOnce(*f), 0);
    EXPECT_EQ(f->chain, 0);
    EXPECT_EQ(f->phase, FieldPhase::Idle);
    // No HP is lost in the step that closes the chain.
    EXPECT_EQ(f->hp, 8000.0 - 20.0 * 0);
    EXPECT_FALSE(f->erasedThisStep);
}

// A star inside an erased group also removes the other blocks of its colour. The blocks in rows 14
// and 15 and the red block bound that effect by row and by colour.
TEST(FieldStar, WipesItsColourInRows0To13Only) {
    auto f = emptyField();
    put(*f, 1, kThreeInARow);
    f->starFlag[1][13] = 1;
    put(*f, 1, {{6, 3}, {5, 10}, {6, 14}, {3, 15}});
    put(*f, 2, {{6, 4}});
    const int points = eraseOnce(*f);
    EXPECT_EQ(points, 180);  // the wipe itself gives nothing
    EXPECT_EQ(f->cells[6][3], 0);
    EXPECT_EQ(f->cells[5][10], 0);
    // The flash keeps the colour of the removed block, since the cell itself is already 0.
    EXPECT_EQ(f->eraseFlash[5][10], 1);
    EXPECT_EQ(f->cells[6][14], 1);
    EXPECT_EQ(f->cells[3][15], 1);
    EXPECT_EQ(f->cells[6][4], 2);
    // Counts the group of three only; the two wiped blocks are left out.
    EXPECT_EQ(f->erasedTotal, 3);
    EXPECT_EQ(f->chain, 1);
    // Wiped blocks free their row as erased ones do: 16 + 1 for the block from row 3.
    EXPECT_EQ(f->columnSpace[6], 17);
    // The colour is only needed within the step and must not carry over into the next one.
    EXPECT_EQ(f->starHitColour, 0);
}

// One colour is wiped per step. The scan meets the blue star in row 10 first and the red one in
// row 12 replaces it, so the red block at the top goes and the blue one stays.
TEST(FieldStar, TheLastStarInScanOrderWins) {
    auto f = emptyField();
    put(*f, 1, {{0, 10}, {1, 10}, {2, 10}});  // blue star in row 10
    f->starFlag[2][10] = 1;
    put(*f, 2, {{4, 12}, {5, 12}, {6, 12}});  // red star in row 12: found later
    f->starFlag[4][12] = 1;
    put(*f, 1, {{6, 0}});
    put(*f, 2, {{6, 1}});
    eraseOnce(*f);
    EXPECT_EQ(f->cells[6][0], 1);
    EXPECT_EQ(f->cells[6][1], 0);
}

// A blue group of three with a star, one more blue star block elsewhere and a yellow block.
std::unique_ptr<PlayerField> starPosition(int character, bool abilities = true) {
    auto f = emptyField(character, 0, abilities);
    put(*f, 1, kThreeInARow);
    f->starFlag[0][13] = 1;
    put(*f, 1, {{6, 5}});
    // This star is outside the group, so it is reached by the wipe and not by the erase. Character
    // 1 is paid for it separately.
    f->starFlag[6][5] = 1;
    put(*f, 5, {{3, 2}, {4, 6}});
    put(*f, 2, {{5, 7}});
    return f;
}

// Characters 2 and 9 get 150 for the group instead of 180, even when their bonus does not apply.
// For character 2, 150 + 60 cancel part of the 900, leaving 690, and two thirds of that add 460,
// which makes 670. Character 9 gets its bonus at 5000.0 HP but not at 5000.5, so the limit is
// inclusive.
TEST(FieldAbilities, StarBonusCounterAttackAndLastStand) {
    struct Case {
        int character;
        bool abilities;
        int incoming;
        double hp;
        int points;
    };
    const Case cases[] = {
        {0, true, 0, 10000.0, 180},
        {1, true, 0, 10000.0, 180 + 1200 + 1200},  // the wiped star and the activation
        {1, false, 0, 10000.0, 180},
        {2, true, 0, 10000.0, 150},  // nothing incoming: no bonus, a third of 0
        {2, true, 900, 10000.0, 150 + 60 + 2 * (900 - 150 - 60) / 3},
        {2, false, 900, 10000.0, 180},
        {9, true, 0, 5000.0, 150 + 60 + 200},
        {9, true, 0, 5000.5, 150},
    };
    for (const Case& c : cases) {
        auto f = starPosition(c.character, c.abilities);
        // Both values are set so that the whole pile counts as ready before the step.
        f->incoming = f->incomingReady = c.incoming;
        f->hp = c.hp;
        f->computeGroups(13);
        f->phase = FieldPhase::Erase;
        f->update(rng, 1, true);  // keep incoming where it is
        EXPECT_EQ(f->score, c.points) << c.character << " " << c.abilities << " " << c.hp;
    }
}

TEST(FieldAbilities, SecondColourWipesAnotherColour) {
    auto f = starPosition(4);
    eraseOnce(*f);
    int second = 0;
    // The second colour is drawn at random, so it is read back from the flashes: red stood at (5,
    // 7) and yellow at (3, 2), and a wiped cell flashes in its old colour.
    for (int colour : {2, 5})
        if (f->eraseFlash[5][7] == colour || f->eraseFlash[3][2] == colour) second = colour;
    // Must stop the test, because with second left at 0 the loop below would fail on each empty
    // cell.
    ASSERT_NE(second, 0) << "the second colour is one of the colours on the field in this seed";
    for (int col = 0; col < 7; ++col)
        for (int r = 0; r <= 13; ++r) {
            EXPECT_NE(f->cells[col][r], 1);
            EXPECT_NE(f->cells[col][r], second);
        }
}

// Character 6 turns the other blue blocks into a new colour instead of removing them, so the
// column keeps its free space. Here the flash holds the new colour, not the old one.
TEST(FieldAbilities, RecolouringKeepsTheBlocksAndTheirStars) {
    auto f = starPosition(6);
    eraseOnce(*f);
    EXPECT_NE(f->cells[6][5], 0);
    EXPECT_NE(f->cells[6][5], 1);
    EXPECT_EQ(f->eraseFlash[6][5], f->cells[6][5]);
    EXPECT_EQ(f->starFlag[6][5], 1);
    EXPECT_EQ(f->columnSpace[6], 16);
    EXPECT_EQ(f->cells[3][2], 5);
}

// The timer starts at 45 in each case, but it loses a little less than 1 per frame with handicap 2
// and a little more with -2. That stretches the wait to 47 frames or cuts it to 42.
TEST(FieldWait, WaitLengthsFollowThePaceFactor) {
    struct Case {
        int handicap, eraseWait, settleWait;
    };
    const Case cases[] = {{0, 45, 15}, {2, 47, 16}, {-2, 42, 14}};
    for (const Case& c : cases) {
        auto f = emptyField(0, c.handicap);
        f->phase = FieldPhase::EraseWait;
        f->waitTimer = 45.0;
        f->eraseFlash[2][14] = 3;
        f->eraseFlash[2][15] = 3;
        int frames = 0;
        while (f->phase == FieldPhase::EraseWait) {
            f->updateStopped(rng, PLAY_COUNTDOWN, false, 0);
            ++frames;
        }
        EXPECT_EQ(frames, c.eraseWait) << c.handicap;
        EXPECT_EQ(f->phase, FieldPhase::Settle);
        // The end of the wait clears flashes down to row 14 and leaves row 15 alone.
        EXPECT_EQ(f->eraseFlash[2][14], 0);
        EXPECT_EQ(f->eraseFlash[2][15], 3);
        f->updateStopped(rng, PLAY_COUNTDOWN, false, 0);  // nothing to settle
        EXPECT_EQ(f->phase, FieldPhase::SettleWait);
        frames = 0;
        while (f->phase == FieldPhase::SettleWait) {
            f->updateStopped(rng, PLAY_COUNTDOWN, false, 0);
            ++frames;
        }
        EXPECT_EQ(frames, c.settleWait) << c.handicap;
        EXPECT_EQ(f->phase, FieldPhase::Erase);
    }
}

// The lowest gap closes first and carries everything above it along. The top block goes from row 6
// to 9 in three frames while rows 11 to 13 fill, then to 11 in two more. The sixth frame finds no
// gap and ends the phase, which is why 11 appears twice.
TEST(FieldSettle, OneRowPerFrameAndOneGapPerColumn) {
    auto f = emptyField();
    put(*f, 2, {{1, 15}, {1, 14}, {1, 10}, {1, 9}, {1, 6}});
    f->starFlag[1][6] = 1;
    f->phase = FieldPhase::Settle;
    // Any leftover value would do: the first settling frame must already clear the points of the
    // last step.
    f->stepPoints = 99;
    std::vector<int> tops;
    while (f->phase == FieldPhase::Settle) {
        f->update(rng, 1, false);
        tops.push_back(f->columnTop(1));
        EXPECT_EQ(f->stepPoints, 0);
    }
    // Rows 9..10 fall three rows, one per frame, then row 6's block closes its own gap.
    EXPECT_EQ(tops, (std::vector<int>{7, 8, 9, 10, 11, 11}));
    EXPECT_EQ(f->cells[1][11], 2);
    // The star moves with its block, from row 6 to row 11.
    EXPECT_EQ(f->starFlag[1][11], 1);
    // Settling counts the groups again when it ends, so the next erase step works from the new
    // positions.
    EXPECT_EQ(f->groupSize[1][11], 3);  // rows 11..13 counted; row 14 lies outside
    EXPECT_EQ(f->waitTimer, 15.0);
}

// The gains fit 100 + 10 per chain step, with the step held at 20: the first gives 110, the 20th
// 300 and the 25th still 300. HP stops at 20000, so 19899 + 110 does not reach 20009.
TEST(FieldHp, GainPerEraseStep) {
    struct Case {
        double hp;
        int chainBefore;
        double expected;
    };
    const Case cases[] = {
        {10000.0, 0, 10110.0},  {19950.0, 0, 20000.0},  {19899.0, 0, 20000.0},
        {19800.0, 24, 20000.0}, {15000.0, 24, 15300.0}, {19700.0, 24, 20000.0},
        {19000.0, 19, 19300.0}, {19880.0, 19, 20000.0}, {19600.0, 24, 19900.0},
    };
    for (const Case& c : cases) {
        auto f = emptyField();
        put(*f, 1, kThreeInARow);
        f->hp = c.hp;
        f->chain = c.chainBefore;
        eraseOnce(*f);
        EXPECT_EQ(f->hp, c.expected) << c.hp << " " << c.chainBefore;
    }
}

// The drain is 20 at level 1 and grows by 0.4 per level: level 10 gives 20 + 9 * 0.4 = 23.6.
// Handicap 2 divides it by 1.1 twice, that is by 1.21.
TEST(FieldHp, DrainPerLevelAndHandicap) {
    struct Case {
        int level, handicap;
        double drain;
    };
    const Case cases[] = {{1, 0, 20.0}, {10, 0, 23.6}, {100, 0, 59.6}, {1, 2, 20.0 / 1.21}};
    for (const Case& c : cases) {
        auto f = emptyField(0, c.handicap);
        // A block in row 0 makes the stack touch the top, which is the state this drain belongs
        // to.
        f->cells[3][0] = 4;
        f->level = c.level;
        // Puts the next level far away so that update cannot change the level under test.
        f->nextLevelFrame = 1 << 30;
        f->update(rng, 1, false);
        EXPECT_NEAR(10000.0 - f->hp, c.drain, 1e-9) << c.level;
        f->phase = FieldPhase::EraseWait;
        f->waitTimer = 40.0;
        const double hp = f->hp;
        f->update(rng, 2, false);
        EXPECT_EQ(f->hp, hp);  // a chain stops this drain
    }
}

// Here all seven columns reach row 0, not just one. This loss of 50 ignores the erase wait that
// stops the ordinary drain, and it ends at 0 instead of going negative.
TEST(FieldHp, AToppedFieldLosesFiftyPerFrameEvenDuringItsChain) {
    auto f = emptyField();
    for (int col = 0; col < 7; ++col) f->cells[col][0] = 1 + col % 2;
    f->phase = FieldPhase::EraseWait;
    f->waitTimer = 40.0;
    f->update(rng, 1, false);
    EXPECT_EQ(f->hp, 9950.0);
    f->hp = 30.0;
    f->update(rng, 2, false);
    EXPECT_EQ(f->hp, 0.0);
}

TEST(FieldKnockout, OnlyAfterTheChainEndsAndTheLauncherIsReady) {
    auto f = emptyField();
    // The colours alternate down the column, so no group forms and the erase step below finds
    // nothing.
    for (int r = 0; r < 16; ++r) f->cells[0][r] = 1 + r % 2;  // a full column touches the top
    f->hp = 0.0;
    f->phase = FieldPhase::EraseWait;
    f->waitTimer = 2.0;
    f->update(rng, 1, false);
    EXPECT_FALSE(f->checkKnockout());
    EXPECT_EQ(f->outcome, FieldOutcome::Alive);
    f->update(rng, 2, false);  // the wait ends: Settle
    EXPECT_FALSE(f->checkKnockout());
    f->update(rng, 3, false);  // nothing falls: SettleWait
    // Shortens the settle wait to a single frame.
    f->waitTimer = 0.5;
    f->update(rng, 4, false);  // Erase next
    f->update(rng, 5, false);  // nothing erased: Idle
    EXPECT_EQ(f->phase, FieldPhase::Idle);
    // Returning to Idle is not enough in the same frame; the outcome is set by a later update that
    // starts Idle with the launcher ready.
    EXPECT_FALSE(f->checkKnockout());
    f->launchPhase = LaunchPhase::Flying;
    f->launchY = 400;
    // Column 4 is empty, so the block has room to land and the launcher gets back to Ready.
    f->launchColumn = 4;
    f->update(rng, 6, false);  // Idle, but the block is still flying
    EXPECT_FALSE(f->checkKnockout());
    while (f->launchPhase != LaunchPhase::Ready) f->update(rng, 7, false);
    f->update(rng, 8, false);
    // Knock-out takes two steps: update marks the field HpOut, and checkKnockout turns that into
    // KnockedOut and sets the effect clock.
    EXPECT_EQ(f->outcome, FieldOutcome::HpOut);
    EXPECT_TRUE(f->checkKnockout());
    EXPECT_EQ(f->outcome, FieldOutcome::KnockedOut);
    EXPECT_EQ(f->fxClock, -20);
    EXPECT_EQ(f->hp, 0.0);
}

TEST(FieldKnockout, StoppedRoundDropsTheWeakerField) {
    auto f = emptyField();
    f->hp = 4000.4;
    f->updateStopped(rng, PLAY_ENDED, false, 4000);
    EXPECT_EQ(f->hp, 4000.4);
    f->updateStopped(rng, PLAY_ENDED, false, 4001);
    EXPECT_EQ(f->hp, 0.0);
    EXPECT_EQ(f->fxClock, 1);
}

}  // namespace
