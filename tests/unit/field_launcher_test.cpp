// The launcher, the flight and landing of a block, the rise with new rows, attack rise and the
// speed levels.
#include <gtest/gtest.h>

#include <memory>

#include "field/player_field.h"

namespace {

// The generator these fields draw from, as a match would own it.
kit::RandomState rng;

// A set-up field with an empty grid, ready for hand-made positions.
std::unique_ptr<PlayerField> emptyField(int mode = 4, int seed = 3) {
    field::FieldRules rules;
    rules.blockPattern = 1;
    // The mode is passed as a plain number so that the level tests can run through their tables of
    // modes.
    rules.gameMode = GameMode(mode);
    auto f = std::make_unique<PlayerField>();
    f->setUp(rng, 0, 1, seed, false, true, 9, rules);
    f->setCharacter(0);
    for (auto& c : f->cells) c.fill(0);
    f->columnSpace.fill(16);
    // Counts the groups again so that no sizes from the wiped starting blocks remain.
    f->computeGroups(13);
    return f;
}

// moveLeft is called on each frame the key is held and counts those frames itself. The first call
// moves at once, the next move comes 11 frames later and the following ones every 3 frames, so 20
// frames take the cursor from column 6 to 2.
TEST(FieldLauncher, HeldLeftRepeatsOnFrames1_12_15_18) {
    auto f = emptyField();
    f->cursorColumn = 6;
    std::vector<int> moves;
    for (int frame = 1; frame <= 20; ++frame) {
        const int before = f->cursorColumn;
        f->moveLeft();
        if (f->cursorColumn != before) moves.push_back(frame);
    }
    EXPECT_EQ(moves, (std::vector<int>{1, 12, 15, 18}));
    EXPECT_EQ(f->cursorColumn, 2);
    // Makes the next call count as a fresh press, which would move at once. Only the right edge at
    // column 6 holds the cursor back.
    f->rightHeld = 0;
    f->cursorColumn = 6;
    f->moveRight();
    EXPECT_EQ(f->cursorColumn, 6);
}

TEST(FieldLauncher, LaunchRefusedOnFullColumnOrWithoutHp) {
    auto f = emptyField();
    // Without a cursor move the launcher stands over column 3, so a block in its top row closes
    // it.
    f->cells[3][0] = 2;
    f->launch();
    EXPECT_EQ(f->launchPhase, LaunchPhase::Ready);
    f->cells[3][0] = 0;
    f->hp = 0.0;
    f->launch();
    EXPECT_EQ(f->launchPhase, LaunchPhase::Ready);
    // Any HP above 0 is enough to launch, even a fraction.
    f->hp = 0.5;
    f->launch();
    EXPECT_EQ(f->launchPhase, LaunchPhase::Flying);
    EXPECT_EQ(f->launchY, 75);
}

TEST(FieldLauncher, BlockFallsLandsInRow14AndAdvancesTheQueueElevenStepsLater) {
    auto f = emptyField();
    f->cells[3][15] = 1;
    f->nextQueue = {2, 3, 4, 5, 1};
    f->cursorColumn = 3;
    f->launch();
    int frames = 0;
    while (f->launchPhase == LaunchPhase::Flying && frames < 100) {
        f->updateStopped(rng, PLAY_COUNTDOWN, false, 0);
        ++frames;
        if (f->launchPhase == LaunchPhase::Flying) {
            // A block resting on occupied row r has launchY r * 26 + 85. For row 15 that is 475,
            // the lowest point this flight may reach.
            EXPECT_LE(f->launchY, 15 * 26 + 85);
        }
    }
    // The fall covers 400 pixels in 16 frames, 25 a frame. Coming to rest and landing are separate
    // frames, which makes the 17th.
    EXPECT_EQ(frames, 17);  // 75 -> 475 in 16 falling frames, then the landing frame
    EXPECT_EQ(f->cells[3][14], 2);
    // The block in row 15 was written by hand and never counted, so only the landed one is taken
    // off 16.
    EXPECT_EQ(f->columnSpace[3], 15);
    EXPECT_EQ(f->launchY, -26);
    // The used colour stays at the head of the queue while the launcher goes through its steps;
    // only the 11th update shifts the queue.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(f->nextQueue[0], 2);
        f->updateStopped(rng, PLAY_COUNTDOWN, false, 0);
    }
    EXPECT_EQ(f->launchPhase, LaunchPhase::Advance);
    f->updateStopped(rng, PLAY_COUNTDOWN, false, 0);
    EXPECT_EQ(f->launchPhase, LaunchPhase::Ready);
    EXPECT_EQ(f->nextQueue[0], 3);
    EXPECT_EQ(f->nextQueue[3], 1);
}

TEST(FieldLauncher, LandingOnAFullColumnPushesTheFieldDown) {
    auto f = emptyField();
    for (int col = 0; col < 7; ++col) f->cells[col][15] = 1 + col % 2;
    // A colour of its own and a star make it plain whether column 0 really lost its bottom block.
    f->cells[0][15] = 5;
    f->starFlag[0][15] = 1;
    f->cells[2][5] = 3;
    f->starFlag[2][5] = 1;
    f->nextQueue[0] = 4;
    f->cursorColumn = 2;
    // The launch has to come before column 2 is filled, since a full column refuses it.
    f->launch();
    for (int r = 0; r <= 5; ++r) f->cells[2][r] = 3 + r % 2;  // column 2 reaches row 0 in flight
    f->columnSpace.fill(5);
    // The limit for row 0 is 0 * 26 + 85 = 85, so the block falls 10 pixels here and not the usual
    // 25.
    f->updateStopped(rng, PLAY_COUNTDOWN, false, 0);  // 75 -> 85, resting on row 0
    EXPECT_EQ(f->launchPhase, LaunchPhase::Flying);
    f->updateStopped(rng, PLAY_COUNTDOWN, false, 0);
    EXPECT_EQ(f->launchPhase, LaunchPhase::Landed);
    EXPECT_EQ(f->cells[2][0], 4);
    EXPECT_EQ(f->cells[2][1], 3);
    // The old row 5 block, colour 3 + 5 % 2 = 4, is now one row lower, and its star came with it.
    EXPECT_EQ(f->cells[2][6], 4);
    EXPECT_EQ(f->starFlag[2][6], 1);
    EXPECT_EQ(f->cells[0][15], 0);  // old row 15 lost; column 0's row 14 was empty
    EXPECT_EQ(f->starFlag[0][15], 0);
    // Each column lost its row 15 block and gained a free row, 5 + 1 = 6. Column 2 also took in
    // the landed block, so it stays at 5.
    for (int col = 0; col < 7; ++col) EXPECT_EQ(f->columnSpace[col], col == 2 ? 5 : 6) << col;
}

// The new row is drawn at random, so 40 seeds are tried. Pairs of equal colour sit in the bottom
// row, where one matching block pushed in below would complete a group of three.
TEST(FieldRise, NewRowShiftsUpAndNeverHoldsAGroupOfThree) {
    for (int seed = 1; seed <= 40; ++seed) {
        auto f = emptyField(4, seed);
        for (int col = 0; col < 7; ++col) {
            f->cells[col][15] = 1 + (col / 2) % 5;  // pairs: 1 1 2 2 3 3 4
            f->cells[col][14] = 5;
        }
        f->cells[6][14] = 0;
        f->starCountdown = 50;
        // A row is 26 pixels high, so one pixel is missing. The accumulator is past 100, enough
        // for that pixel, and the full row brings in new blocks and sets risePixels back to 0.
        f->risePixels = 25;
        f->riseAccum = 100.5;
        f->update(rng, 1, false);
        EXPECT_EQ(f->risePixels, 0);
        EXPECT_EQ(f->cells[0][13], 5);
        EXPECT_EQ(f->cells[3][14], 2);
        // The usual limit of 13 would leave the new row uncounted, so the count goes down to row
        // 15 here.
        f->computeGroups(15);
        for (int col = 0; col < 7; ++col) {
            EXPECT_LT(f->groupSize[col][15], 3);
            EXPECT_EQ(f->columnSpace[col], 15);
        }
        // The countdown drops by one for each block entered: 50 - 7 = 43, too high for a star to
        // appear in this row.
        EXPECT_EQ(f->starCountdown, 43);
    }
}

TEST(FieldRise, StarEntersWhenTheCountdownRunsOut) {
    auto f = emptyField();
    f->starBias = -28;
    // Columns fill from left to right, so a countdown of 3 runs out at the third block, column 2.
    f->starCountdown = 3;
    f->risePixels = 26;
    f->update(rng, 1, false);
    for (int col = 0; col < 7; ++col) EXPECT_EQ(f->starFlag[col][15], col == 2 ? 1 : 0) << col;
    // A new countdown is drawn from 56 to 62 and the bias is added, which gives 28 to 34. The four
    // blocks in columns 3 to 6 then leave 24 to 30.
    EXPECT_GE(f->starCountdown, 56 - 28 - 4);  // drawn at column 2, then four more blocks
    EXPECT_LE(f->starCountdown, 62 - 28 - 4);
}

TEST(FieldRise, ATouchingStackLosesItsPartialRise) {
    auto f = emptyField();
    f->cells[4][0] = 1;
    f->cells[4][15] = 1;
    f->risePixels = 12;
    f->riseAccum = 55.0;
    f->update(rng, 1, false);
    EXPECT_EQ(f->risePixels, 0);
    EXPECT_EQ(f->riseAccum, 0.0);
    // The boost is refused too while the stack touches the top.
    f->boostRise();
    EXPECT_EQ(f->riseAccum, 0.0);
}

TEST(FieldRise, BoostAddsOnTopOfTheNormalRise) {
    auto f = emptyField();
    f->boostRise();
    EXPECT_EQ(f->riseAccum, 199.0);
    // During an erase wait the boost does nothing, so the value stays at that of the first call.
    f->phase = FieldPhase::EraseWait;
    f->boostRise();
    EXPECT_EQ(f->riseAccum, 199.0);
}

TEST(FieldAttack, TwentyFiveUnitsArriveAsTenTenFive) {
    auto f = emptyField();
    for (int col = 0; col < 7; ++col) f->cells[col][15] = 1 + col % 3;
    // 100 points make one unit and at most ten units arrive in a frame, so 2500 goes down to 1500,
    // 500 and 0. Ten units raise the field 26 pixels, a whole row; the last five raise it 13, half
    // a row.
    f->incoming = 2500;
    f->outcome = FieldOutcome::Alive;
    const int expected[][2] = {{1500, 0}, {500, 0}, {0, 13}};  // incoming, risePixels after the frame
    for (const auto& e : expected) {
        f->update(rng, 1, false);
        EXPECT_EQ(f->incoming, e[0]);
        EXPECT_EQ(f->risePixels, e[1]);
    }
    // Two new rows entered: the first row's blocks are now in row 13.
    EXPECT_EQ(f->cells[0][13], 1);
    EXPECT_EQ(f->cells[1][13], 2);
    EXPECT_EQ(f->incomingReady, 0);
    EXPECT_EQ(f->calmFrames, 3);  // the arrival alarm reset it after the first frame
}

// A stack that touches the top cannot rise, so each unit costs 50 HP instead, one unit per frame.
// The ordinary drain of 20 comes on top: after two frames 40 + 100 are gone.
TEST(FieldAttack, ATouchingStackPaysFiftyHpPerUnitOnTopOfTheDrain) {
    auto f = emptyField();
    f->cells[0][0] = 1;
    f->cells[0][15] = 1;
    f->incoming = 250;
    f->update(rng, 1, false);
    EXPECT_DOUBLE_EQ(f->hp, 10000.0 - 20.0 - 50.0);
    EXPECT_EQ(f->incoming, 150);
    f->update(rng, 2, false);
    EXPECT_DOUBLE_EQ(f->hp, 10000.0 - 40.0 - 100.0);
    f->update(rng, 3, false);
    EXPECT_EQ(f->incoming, 50);  // below one unit: stays
    EXPECT_DOUBLE_EQ(f->hp, 10000.0 - 60.0 - 100.0);
}

TEST(FieldAttack, OpponentChainingHoldsIncomingReady) {
    auto f = emptyField();
    f->incoming = 1000;
    // The last argument says that the opponent is still chaining, which keeps the pile from
    // becoming ready.
    f->update(rng, 1, true);
    EXPECT_EQ(f->incoming, 1000);
    EXPECT_EQ(f->incomingReady, 0);
    // Own points cancel it meanwhile.
    f->addPoints(300);
    EXPECT_EQ(f->incoming, 700);
    EXPECT_EQ(f->outgoing, 0);
    // With the opponent's chain over, all seven remaining units fit into one frame. Nothing is
    // left to cancel, so the next 250 points go straight out.
    f->update(rng, 2, false);
    EXPECT_EQ(f->incoming, 0);
    f->addPoints(250);
    EXPECT_EQ(f->outgoing, 250);
}

// Points cancel the incoming pile first and only the rest is sent: 800 - 500 = 300. The score
// still gets the full 800, and the ready part goes to 0 along with the pile.
TEST(FieldAttack, PointsBeyondIncomingAreSent) {
    auto f = emptyField();
    f->incoming = 500;
    f->incomingReady = 200;
    f->addPoints(800);
    EXPECT_EQ(f->incoming, 0);
    EXPECT_EQ(f->incomingReady, 0);
    EXPECT_EQ(f->outgoing, 300);
    EXPECT_EQ(f->score, 800);
    auto solo = emptyField();
    // Without an opponent there is nobody to send to, so only the score grows.
    solo->versus = false;
    solo->addPoints(500);
    EXPECT_EQ(solo->outgoing, 0);
    EXPECT_EQ(solo->score, 500);
}

// The frames are those at which levels 2, 3 and 4 begin. The first wait is 360 in each mode; after
// that modes 0 to 2 wait 588 and 582 frames, while modes 3 to 5 wait 388 and 382.
TEST(FieldLevels, ScheduleByMode) {
    struct Case {
        int mode;
        int frames[3];
    };
    const Case cases[] = {{1, {360, 948, 1530}}, {2, {360, 948, 1530}}, {3, {360, 748, 1130}},
                          {4, {360, 748, 1130}}, {5, {360, 748, 1130}}, {0, {360, 948, 1530}}};
    for (const Case& c : cases) {
        auto f = emptyField(c.mode);
        f->cells[0][0] = 1;  // keep the field from rising
        // The touching block drains HP on each of up to 1530 frames, so the field gets far more
        // than that can use up.
        f->hp = 1e12;
        int seen = 0;
        for (int frame = 1; frame <= c.frames[2]; ++frame) {
            f->update(rng, frame, false);
            if (seen < 3 && f->level == seen + 2) {
                EXPECT_EQ(frame, c.frames[seen]) << "mode " << c.mode;
                ++seen;
            }
        }
        EXPECT_EQ(f->level, 4);
        EXPECT_DOUBLE_EQ(f->riseSpeed, 2.5);
    }
}

// The step in mode 1 fits 6 * (100 - level), so level 99 lasts 6 frames, and from level 100 it is
// 100. In mode 4 it fits 400 - 6 * level, 106 at level 49, and from level 50 it is 50. The speed
// is (level + 1) / 2 up to 255, which level 509 reaches.
TEST(FieldLevels, LateLevelsAndRiseSpeed) {
    struct Case {
        int mode, level, step;
        double speed;
    };
    const Case cases[] = {{1, 99, 6, 50.0},  {1, 100, 100, 50.5}, {1, 150, 100, 75.5}, {4, 49, 106, 25.0},
                          {4, 50, 50, 25.5}, {4, 508, 50, 254.5}, {4, 509, 50, 255.0}, {4, 700, 50, 255.0}};
    for (const Case& c : cases) {
        auto f = emptyField(c.mode);
        // Starts one level below with the change due on frame 10, so the single update makes
        // exactly the step into the level under test.
        f->level = c.level - 1;
        f->nextLevelFrame = 10;
        f->update(rng, 10, false);
        EXPECT_EQ(f->level, c.level);
        EXPECT_EQ(f->nextLevelFrame, 10 + c.step) << c.mode << " " << c.level;
        EXPECT_EQ(f->riseSpeed, c.speed);
    }
}

}  // namespace
