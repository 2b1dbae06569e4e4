/*
 * Runs one field's rules as a state machine that moves one step per frame. update drains HP, moves
 * the launcher, then advances the erase phase and the level; updateStopped does the same without
 * the drain and the level. Two machines share the grid: launchPhase carries a block from launch to
 * landing, while phase goes Idle, Erase, EraseWait, Settle, SettleWait and back to Erase until
 * nothing more erases. The floor rises only in Idle. Points earned cancel incoming attack first,
 * and exchangeAttacks hands the surplus to the other field. setUp must come before setCharacter,
 * which reads the rules it stores.
 */
#include "field/player_field.h"

#include <algorithm>
#include <cmath>

#include "field/com_player.h"
#include "field/com_tables.h"
#include "platform/kit.h"

using namespace field;

namespace {

constexpr int kMaxHandicap = 9;
constexpr double kMaxHp = 20000.0;
constexpr int kLauncherRepeat = 9;  // a held direction moves the launcher on frames 1, 12, 15, ...

}  // namespace

PlayerField::PlayerField() = default;

int PlayerField::randomColour(kit::RandomState& random) const { return random.upTo(colourCount - 1) + 1; }

int PlayerField::attackRate() const { return std::max(1, rules.attackRate); }

// False for every character when abilities are off, so callers need no test of their own.
bool PlayerField::ability(int who) const { return rules.abilitiesOn && character == who; }

void PlayerField::setUp(kit::RandomState& random, int handicap, int playerNo_, int seed, bool isCom_,
                        bool versus_, int comLevel_, const FieldRules& rules_) {
    rules = rules_;
    fxClock = 0;
    isCom = isCom_;
    versus = versus_;
    playerNo = playerNo_;
    // Seeding comes before the first draw. Star countdown, block pattern, grid and queue are then
    // drawn in this order, so one seed and the same rules give the same start. A pattern of 0 uses
    // up a draw that a fixed pattern does not, which shifts the grid after it.
    random.seed(seed);

    // Handicap factors by repeated multiplication, so both sides of a round agree to the bit.
    const int h = std::clamp(handicap, -kMaxHandicap, kMaxHandicap);
    powerFactor = 1.0;
    paceFactor = 1.0;
    for (int i = 0; i < h; ++i) {
        powerFactor *= 1.1;
        paceFactor *= 1.03;
    }
    // A negative handicap takes the reciprocal of its own products: -2 gives power 1 / 1.21, about
    // 0.826, and pace 1 / 1.1664, about 0.857. Pace falls by 1.08 a step here but grows by only
    // 1.03 a step above.
    if (h < 0) {
        double power = 1.0, pace = 1.0;
        for (int i = 0; i < -h; ++i) {
            power *= 1.1;
            pace *= 1.08;
        }
        powerFactor = 1.0 / power;
        paceFactor = 1.0 / pace;
    }
    leftHeld = rightHeld = 0;
    // calmFrames counts only below 30, so starting above that leaves the count at rest until an
    // attack arrives.
    calmFrames = 60;

    outcome = FieldOutcome::New;
    starCountdown = random.upTo(6);
    starHitColour = 0;
    risePixels = 0;
    riseAccum = 0.0;
    riseSpeed = 1.0;
    launchColumn = 3;
    launchY = -26;
    cursorColumn = 3;
    colourCount = kColourCount;
    chain = 0;
    score = 0;
    shownScore = {0, 0};
    incoming = incomingReady = outgoing = shownIncoming = drawnIncoming = 0;
    erasedTotal = 0;
    level = 1;
    hp = 10000.0;
    chainMarkColumn = chainMarkRow = 0;
    phase = FieldPhase::Idle;
    launchPhase = LaunchPhase::Ready;
    waitTimer = 0.0;
    launchWait = 0;
    nextLevelFrame = 360;
    comLevel = std::clamp(comLevel_, 0, kComLevelCount - 1);
    stepPoints = 0;
    faceFrameCounter = faceCell = blinkClock = 0;
    faceState = 0;
    erasedThisStep = false;
    bestChain = 0;
    comClock = 0;
    comTarget = 3;
    comHold = 2;
    comLowestTop = 14;
    comBestScore = comBestCount = 0;

    int pattern = std::clamp(rules.blockPattern, 0, 6);
    if (pattern == 0) pattern = random.upTo(5) + 1;
    blockPicture = pattern;

    for (int col = 0; col < kColumns; ++col) {
        comScores[col] = 0;
        comTops[col] = 14;
        comBestFlags[col] = 0;
        // Rows 0 to 8 start empty, hence nine free cells. Each place that adds or removes a block
        // must keep this count in step.
        columnSpace[col] = 9;
        cells[col].fill(0);
        groupSize[col].fill(0);
        eraseFlash[col].fill(0);
        starFlag[col].fill(0);
        comCells[col].fill(0);
        comStars[col].fill(0);
    }

    // Seven full rows with no group of three.
    for (int col = 0; col < kColumns; ++col) {
        for (int r = 9; r < kRows; ++r) {
            // Each cell is tested against those already placed, so the last cell to join a group
            // is the one redrawn and no finished group reaches three.
            do cells[col][r] = randomColour(random);
            while (groupSizeAt(cells, kRows - 1, col, r) >= 3);
        }
    }
    computeGroups(kRows - 1);
    for (int& colour : nextQueue) colour = randomColour(random);
}

void PlayerField::setCharacter(int character_) {
    // Characters above 11 play without table, bias or pictures; negative numbers count as 0.
    character = std::max(0, character_);
    // The plain table comes first, so a character without abilities, or an unknown one, never
    // keeps the table of the round before.
    chainTable = kPlainChainTable;
    const bool known = character < kCharacterCount;
    faceFrameLengths = kFaceFrameLengths[known ? character : kCharacterCount - 1];
    if (rules.abilitiesOn && known) chainTable = kChainTables[character];
    starBias = (known && rules.abilitiesOn) ? kStarBias[character] : 0;
}

void PlayerField::restore(const FieldState& state, const ComMemory& com) {
    // Both assignments replace only their own base part, so pictures, face animation and collected
    // sounds stay as they are. The shown counters are set by hand because they lie outside the
    // saved state.
    rulesState() = state;
    comMemory() = com;
    shownScore = {score, score};
    shownIncoming = drawnIncoming = incoming;
}

// ---- shared grid rules ---------------------------------------------------------------------

void PlayerField::computeGroups(int lastRow) { computeGroupSizes(cells, lastRow, groupSize); }

int PlayerField::columnTop(int column) const {
    if (column < 0 || column >= kColumns) return 0;  // outside the grid counts as full
    const auto& c = cells[column];
    for (int r = 0; r < kRows - 1; ++r)
        if (c[r] != 0) return r;
    // An empty column and one filled only in its last row give the same result, so a landing block
    // rests above the last row in both cases.
    return kRows - 1;
}

bool PlayerField::topRowEmpty() const {
    for (const auto& c : cells)
        if (c[0] != 0) return false;
    return true;
}

bool PlayerField::allColumnsTopped() const {
    for (const auto& c : cells)
        if (c[0] == 0) return false;
    return true;
}

bool PlayerField::anyGroupOfThree(int lastRow) const {
    for (const auto& c : groupSize)
        for (int r = 0; r <= lastRow; ++r)
            if (c[r] >= 3) return true;
    return false;
}

void PlayerField::addPoints(int points) {
    score += points;
    stepPoints += points;
    if (!versus) return;
    // Example: 500 points against 300 incoming leave incoming at -200, which becomes 200 outgoing
    // and 0 incoming. incomingReady falls by the same amount and stops at 0, so cancelled attack
    // cannot raise the floor later.
    if (incoming > 0) {
        incoming -= points;
        incomingReady -= points;
        if (incoming < 0) {
            outgoing += -incoming;
            incoming = 0;
        }
        if (incomingReady < 0) incomingReady = 0;
    } else {
        outgoing += points;
    }
}

// ---- frame order ---------------------------------------------------------------------------

void PlayerField::update(kit::RandomState& random, int playFrame, bool opponentChaining) {
    dangerStep();
    launcherStep(random);
    // While the opponent's chain runs, incomingReady is not refreshed, so attack that the chain is
    // still sending waits until it ends.
    if (!opponentChaining) incomingReady = incoming;
    phaseStep(random, true);
    levelStep(playFrame);

    if (calmFrames < 30) {
        ++calmFrames;
        ++fxClock;
    }
}

void PlayerField::updateStopped(kit::RandomState& random, PlayState screenState, bool opponentChaining,
                                int opponentHp) {
    // When play has stopped, the field with less HP is brought to 0 and so heads for the
    // knock-out. Equal HP changes neither.
    if (opponentHp > hp && hp > 0) hp = 0;

    if (fxClock <= 58 && hp <= 0) ++fxClock;
    launcherStep(random);
    if (!opponentChaining) incomingReady = incoming;
    phaseStep(random, screenState == PLAY_RUNNING);
}

void PlayerField::phaseStep(kit::RandomState& random, bool riseAllowed) {
    switch (phase) {
        case FieldPhase::Idle:
            if (riseAllowed) riseStep(random);
            break;
        case FieldPhase::Erase: eraseStep(random); break;
        case FieldPhase::EraseWait: waitStep(FieldPhase::Settle); break;
        case FieldPhase::Settle:
            settleStep();
            fxClock = 0;
            stepPoints = 0;
            break;
        case FieldPhase::SettleWait: waitStep(FieldPhase::Erase); break;
    }
}

// HP drain and the alarm while a stack touches the top row.
void PlayerField::dangerStep() {
    // With every column full the loss is 50 a frame in any phase. The slower drain further down
    // pauses while a chain runs.
    if (allColumnsTopped()) {
        hp -= 50.0;
        if (hp <= 0) hp = 0;
    } else if (topRowEmpty()) {
        if (phase == FieldPhase::Idle && outcome == FieldOutcome::Alive && calmFrames >= 30) fxClock = 0;
    } else if (hp > 0 && phase == FieldPhase::Idle) {
        if (calmFrames < 30) {
            calmFrames = 30;
            fxClock = 0;
        }
        ++fxClock;
        if (fxClock % 60 == 1) hear(SoundAlert);
        // At level 1 with no handicap this is 0.4 + 19.6 = 20 HP a frame, so the starting 10000
        // last 500 frames. A higher powerFactor slows the loss.
        hp -= (level / 2.5 + 19.6) / powerFactor;
    }
}

void PlayerField::levelStep(int playFrame) {
    // At most one level is gained per call. Level 2 comes at frame 360; level 3 follows 400 - 12 =
    // 388 frames later in two-field modes and 6 * 98 = 588 frames later in the others.
    if (playFrame >= nextLevelFrame) {
        ++level;
        const int L = level;
        if (twoFieldMode(rules.gameMode))
            nextLevelFrame += L < 50 ? 400 - 6 * L : 50;
        else
            nextLevelFrame += L < 100 ? 6 * (100 - L) : 100;
    }
    riseSpeed = level < 510 ? (level + 1) * 0.5 : 255.0;
}

bool PlayerField::checkKnockout() {
    if (outcome == FieldOutcome::HpOut && launchPhase == LaunchPhase::Ready) {
        // updateStopped counts fxClock up from -20 to 59 and holds it there, which times the
        // knock-out effect.
        fxClock = -20;
        outcome = FieldOutcome::KnockedOut;
        hear(SoundExplosion);
        hp = 0;
        return true;
    }
    // Every outcome except a finished HpOut becomes Alive here, New and KnockedOut included.
    outcome = FieldOutcome::Alive;
    return false;
}

// ---- launcher ------------------------------------------------------------------------------

void PlayerField::moveLeft() {
    // leftHeld grows even at the wall and is not reset here, so a new press fires at once only if
    // the count has gone back to 0 in between.
    if (kit::repeatFires(++leftHeld, kLauncherRepeat)) {
        if (cursorColumn > 0) {
            --cursorColumn;
            hear(SoundMove);
        }
    }
}

void PlayerField::moveRight() {
    if (kit::repeatFires(++rightHeld, kLauncherRepeat)) {
        if (cursorColumn < kColumns - 1) {
            ++cursorColumn;
            hear(SoundMove);
        }
    }
}

void PlayerField::launch() {
    if (launchPhase == LaunchPhase::Ready && columnTop(cursorColumn) >= 1 && hp > 0) fireLauncher();
}

void PlayerField::fireLauncher() {
    // The column is fixed at launch, so the cursor may move on while the block flies. The block
    // stays nextQueue[0] until Advance shifts the queue.
    launchColumn = cursorColumn;
    launchY = 75;
    launchPhase = LaunchPhase::Flying;
    hear(SoundLaunch);
}

void PlayerField::boostRise() {
    if (topRowEmpty() && riseSpeed < 120 && phase == FieldPhase::Idle)
        riseAccum += (200 - riseSpeed) * powerFactor;
}

void PlayerField::comThink(kit::RandomState& random) { ComPlayer::think(*this, random); }

void PlayerField::launcherStep(kit::RandomState& random) {
    switch (launchPhase) {
        case LaunchPhase::Ready:
            // Defeat waits until the launcher is ready and the chain has ended. A chain still
            // running can therefore win back HP and avert it.
            if (hp <= 0 && phase == FieldPhase::Idle) {
                hp = 0;
                outcome = FieldOutcome::HpOut;
            }
            break;
        case LaunchPhase::Flying: flightStep(); break;
        case LaunchPhase::Landed:
            if (--launchWait <= 0) launchPhase = LaunchPhase::Advance;
            break;
        case LaunchPhase::Advance:
            advanceQueue(random);
            launchPhase = LaunchPhase::Ready;
            break;
    }
}

void PlayerField::advanceQueue(kit::RandomState& random) {
    for (int i = 0; i < 4; ++i) nextQueue[i] = nextQueue[i + 1];
    nextQueue[4] = randomColour(random);
}

void PlayerField::flightStep() {
    const int col = std::clamp(launchColumn, 0, kColumns - 1);
    const int top = columnTop(col);
    // The target is worked out anew each frame, so the block meets a stack that rises or settles
    // under it. With the top block in row 9 and 10 pixels of rise it is 234 - 10 + 85 = 309, nine
    // moves of 26 from the start at 75.
    const int resting = top * 26 - risePixels + 85;
    if (launchY < resting) {
        launchY = launchY < resting - 26 ? launchY + 26 : resting;
        return;
    }
    if (top - 1 >= 0) {
        cells[col][top - 1] = nextQueue[0];
        starFlag[col][top - 1] = 0;
        columnSpace[col] -= 1;
    } else {
        // Row 0 filled while the block flew: the whole field makes room for it. The block still
        // takes a cell of its column, so the column's free count falls like on any landing.
        pushDown();
        cells[col][0] = nextQueue[0];
        columnSpace[col] -= 1;
    }
    computeGroups(kCountedLastRow);
    // During a chain the phase is left alone; the new block is counted again when the field has
    // settled.
    if (phase == FieldPhase::Idle && anyGroupOfThree(14)) phase = FieldPhase::Erase;
    launchY = -26;
    launchPhase = LaunchPhase::Landed;
    launchWait = 10;
}

// Shifts every column down one row and drops the last row, the reverse of newRow, so each column
// gains a free cell.
void PlayerField::pushDown() {
    for (int col = 0; col < kColumns; ++col) {
        for (int r = kRows - 1; r >= 1; --r) {
            cells[col][r] = cells[col][r - 1];
            starFlag[col][r] = starFlag[col][r - 1];
        }
        cells[col][0] = 0;
        starFlag[col][0] = 0;
        columnSpace[col] += 1;
    }
}

// ---- rise ----------------------------------------------------------------------------------

void PlayerField::riseStep(kit::RandomState& random) {
    const int R = attackRate();
    if (topRowEmpty()) {
        // The fraction is cut off, so speeds 1.0 and 1.5 of levels 1 and 2 rise alike.
        riseAccum += int(riseSpeed);
        if (chain < 1 && incomingReady >= R && incoming >= R) {
            for (int i = 0; i < 10; ++i) {
                if (incomingReady >= R && incoming >= R) {
                    // A pixel costs 100 * powerFactor, so one attack unit lifts the floor about
                    // 2.6 pixels whatever the handicap, and ten units lift it one row of 26. Ten
                    // is also the most a frame takes.
                    riseAccum += int(260 * powerFactor);
                    incoming -= R;
                    incomingReady -= R;
                }
            }
            if (calmFrames >= 30 && incoming > R) {
                hear(SoundAttackArrives);
                calmFrames = 0;
                fxClock = 0;
            }
        }
    } else if (chain < 1 && incomingReady >= R && incoming >= R) {
        // With the top row occupied the floor cannot rise, so one unit a frame costs 50 HP
        // instead.
        incoming -= R;
        incomingReady -= R;
        hp -= 50.0;
    }
    if (incoming < 0) {
        outgoing += -incoming;
        incoming = 0;
        incomingReady = 0;
    }
    const double pixel = 100 * powerFactor;
    while (pixel < riseAccum) {
        ++risePixels;
        riseAccum -= pixel;
    }
    if (topRowEmpty() && risePixels >= 26) newRow(random);
    if (!topRowEmpty() && risePixels > 0) {
        risePixels = 0;
        riseAccum = 0.0;
    }
}

void PlayerField::newRow(kit::RandomState& random) {
    // Subtracting keeps any pixels beyond a full row. The caller has checked that row 0 is empty,
    // since the shift overwrites it.
    risePixels -= 26;
    for (int col = 0; col < kColumns; ++col) {
        for (int r = 1; r < kRows; ++r) {
            cells[col][r - 1] = cells[col][r];
            starFlag[col][r - 1] = starFlag[col][r];
        }
        columnSpace[col] -= 1;
    }
    for (int col = 0; col < kColumns; ++col) {
        cells[col][15] = randomColour(random);
        // The countdown runs per new cell, not per row: a value of 4 puts the star in the fourth
        // cell, and the next star is at least 56 cells away unless starBias is negative.
        if (--starCountdown <= 0) {
            starFlag[col][15] = 1;
            starCountdown = random.upTo(6) + starBias + 56;
        } else {
            starFlag[col][15] = 0;
        }
        // The star is decided before any redraw and stays.
        while (groupSizeAt(cells, kRows - 1, col, 15) >= 3) cells[col][15] = randomColour(random);
    }
    // The old row 15 is now row 14, the lowest that eraseStep examines, so blocks resting on it
    // may complete a group without any landing.
    computeGroups(kRows - 1);
    if (phase == FieldPhase::Idle && anyGroupOfThree(kRows - 1)) phase = FieldPhase::Erase;
    computeGroups(kCountedLastRow);
}

// ---- erasing and chains --------------------------------------------------------------------

void PlayerField::eraseStep(kit::RandomState& random) {
    erasedThisStep = false;
    std::array<int, 7> perColour{};
    int erased = 0;
    for (int r = 0; r <= 14; ++r) {
        for (int col = 0; col < kColumns; ++col) {
            if (groupSize[col][r] < 3) continue;
            const int colour = cells[col][r];
            perColour[std::clamp(colour, 0, 6)] += 1;
            eraseFlash[col][r] = colour;
            groupSize[col][r] = 0;
            columnSpace[col] += 1;
            erasedTotal += 1;
            if (++erased == 2) {
                chainMarkColumn = col;
                chainMarkRow = r;
            }
            if (starFlag[col][r]) starHitColour = colour;
            cells[col][r] = 0;
            starFlag[col][r] = 0;
            erasedThisStep = true;
        }
    }
    // Nothing left to erase ends the chain. This is the only way from the erase phases back to
    // Idle.
    if (!erasedThisStep) {
        phase = FieldPhase::Idle;
        chain = 0;
        return;
    }
    calmFrames = 30;
    shownIncoming = 0;

    const int base = chainTable[std::min(chain, kChainSteps - 1)];
    // Blocks of one colour count together even from separate groups: two groups of three give n =
    // 6 and (base + 15) * 6 points, against base * 3 for a single group. Colours with n = 0 add
    // nothing.
    for (int n : perColour) addPoints(int((base + 5 * n - 15) * n * powerFactor));

    const int stepBonus = int(60 * (chain + 1) * powerFactor);
    if (ability(kCounterAttackCharacter) && incoming > 0) addPoints(stepBonus);
    if (ability(kLastStandCharacter) && hp <= 5000.0) addPoints(stepBonus);

    if (starHitColour != 0) {
        starEffect(random);
        starHitColour = 0;
    }

    // Raised only after scoring, so the first step reads table entry 0 and the bonuses above use
    // chain + 1 as the step number.
    chain += 1;
    bestChain = std::max(bestChain, chain);
    fxClock = 0;

    const int c = chain;
    // Step 1 restores 110 HP and step 20 restores 300, which later steps keep. Close to the
    // maximum HP is filled up or cut to 20000.
    if (c <= 20 && hp <= 19900 - c)
        hp += 10 * c + 100;
    else if (hp <= 19700)
        hp += 300;
    else if (hp <= kMaxHp)
        hp = kMaxHp;
    hp = std::min(hp, kMaxHp);

    phase = FieldPhase::EraseWait;
    waitTimer = 45.0;
    hear(SoundErase);
    hear(FieldSound(SoundChain1 + std::min(c, 10) - 1));
}

// Erasing a star wipes its colour from rows 0..13; some characters change what the wipe does.
void PlayerField::starEffect(kit::RandomState& random) {
    const int s = starHitColour;
    const int wipePoints = int(1200 * powerFactor);
    for (int col = 0; col < kColumns; ++col) {
        for (int r = 0; r <= kCountedLastRow; ++r) {
            if (cells[col][r] != s) continue;
            if (ability(kRecolourCharacter)) {
                int x;
                do x = random.upTo(4) + 1;
                while (x == s);
                // A recoloured cell keeps its star and still fills its place, so columnSpace does
                // not change.
                cells[col][r] = x;
                eraseFlash[col][r] = x;
            } else {
                eraseFlash[col][r] = s;
                cells[col][r] = 0;
                columnSpace[col] += 1;
                if (starFlag[col][r]) {
                    starFlag[col][r] = 0;
                    if (ability(kStarBonusCharacter)) addPoints(wipePoints);
                }
            }
        }
    }
    if (!rules.abilitiesOn) return;
    switch (character) {
        case kStarBonusCharacter: addPoints(wipePoints); break;
        // With 1000 incoming this scores 666, and addPoints cancels as much, leaving 334.
        case kCounterAttackCharacter: addPoints(2 * incoming / 3); break;
        case kSecondColourCharacter: {
            int x;
            do x = random.upTo(4) + 1;
            while (x == s);
            for (int col = 0; col < kColumns; ++col) {
                for (int r = 0; r <= kCountedLastRow; ++r) {
                    if (cells[col][r] != x) continue;
                    cells[col][r] = 0;
                    starFlag[col][r] = 0;
                    eraseFlash[col][r] = x;
                    columnSpace[col] += 1;
                }
            }
            break;
        }
        case kLastStandCharacter:
            if (hp <= 5000.0) addPoints(int(200 * (chain + 1) * powerFactor));
            break;
        default: break;
    }
}

void PlayerField::waitStep(FieldPhase next) {
    // At handicap 0 the 45 after an erase last 45 frames. At +9 the step is about 0.876 and they
    // last 52; at -9 it is about 1.414 and they last 32.
    waitTimer -= std::sqrt(1.0 / paceFactor);
    if (waitTimer <= 0) {
        phase = next;
        for (auto& column : eraseFlash)
            for (int r = 0; r <= 14; ++r) column[r] = 0;
    }
}

void PlayerField::settleStep() {
    // Settling takes one call a frame and stays in this phase until settleOneRow returns false;
    // only then are groups counted for the next chain step.
    if (settleOneRow(cells, starFlag)) return;
    computeGroups(kCountedLastRow);
    waitTimer = 15.0;
    phase = FieldPhase::SettleWait;
}

void exchangeAttacks(PlayerField& field1, PlayerField& field2) {
    // The two amounts do not cancel each other: 300 against 500 arrive in full on both sides.
    // incomingReady is left for each field's next update to refresh.
    const int from2 = field2.outgoing;
    const int from1 = field1.outgoing;
    field2.outgoing = 0;
    field1.outgoing = 0;
    if (from2 > 0) {
        field1.incoming += from2;
        field1.shownIncoming = 0;
    }
    if (from1 > 0) {
        field2.incoming += from1;
        field2.shownIncoming = 0;
    }
}
