/*
 * Steers one field without a human player. Each frame think advances comClock; at 1 it calls plan,
 * which copies the grid, scores the columns on that copy and lets choose set comTarget. On later
 * frames the cursor walks one column at a time towards the target and launches there, which sets
 * the clock back below 1 so that a new plan follows. The functions keep no state of their own: it
 * all lives in the PlayerField passed in.
 */
#include "field/com_player.h"

#include <algorithm>

#include "field/player_field.h"
#include "platform/kit.h"

using namespace field;

namespace {

constexpr double kLowHp = 5000.0;

// A copy cell, or -1 outside the grid (which never matches a colour).
int copyCell(const PlayerField& f, int col, int row) {
    if (col < 0 || col >= kColumns || row < 0 || row >= kRows) return -1;
    return f.comCells[col][row];
}

bool copyStar(const PlayerField& f, int col, int row) {
    return col >= 0 && col < kColumns && row >= 0 && row < kRows && f.comStars[col][row] != 0;
}

// One erase pass over the copy, then gravity until nothing moves; chains are not followed.
void simulateSettle(PlayerField& f) {
    CellGrid sizes;
    // The sizes are all taken before any cell is cleared, so erasing one block cannot shrink the
    // group its neighbours are judged by.
    computeGroupSizes(f.comCells, kCountedLastRow, sizes);
    for (int col = 0; col < kColumns; ++col)
        for (int r = 0; r <= kCountedLastRow; ++r)
            if (sizes[col][r] >= 3) f.comCells[col][r] = 0;
    while (settleOneRow(f.comCells, f.comStars)) {
    }
}

}  // namespace

const ComStrategy& ComPlayer::strategyOf(const PlayerField& f) {
    if (f.comLevel == kTopComLevel) return kTopLevelStrategy;
    const int c = f.character;
    return kComStrategies[(c < 0 || c > 11) ? kFallbackStrategyCharacter : c];
}

void ComPlayer::think(PlayerField& f, kit::RandomState& random) {
    const int lv = std::clamp(f.comLevel, 0, kComLevelCount - 1);
    f.comClock += 1;
    // After a launch the clock counts up again from kRestartClock: 31 frames from -30 to the next
    // plan, but only 2 frames from -1 at the top level.
    if (f.comClock == 1) plan(f, random);

    const bool topEmpty = f.topRowEmpty();
    const int period = (topEmpty && f.hp < kLowHp) ? kMovePeriodA[lv] : kMovePeriodB[lv];
    // The COM acts only on multiples of the period. At level 9 with a block in the top row the
    // period is 6 and the launch delay 10, so a cursor already on target at clock 6 still waits
    // and launches at 12.
    if (f.comClock >= 2 && f.comClock % period == 0) {
        if (f.cursorColumn > f.comTarget) {
            f.cursorColumn -= 1;
            f.hear(SoundMove);
        } else if (f.cursorColumn < f.comTarget) {
            f.cursorColumn += 1;
            f.hear(SoundMove);
        } else if (f.comClock >= kLaunchDelay[lv] && f.hp > 0) {
            const int top = f.columnTop(f.cursorColumn);
            if (f.launchPhase == LaunchPhase::Ready && top >= 1 && f.comHold <= 0) {
                f.fireLauncher();
                // With the top row still empty the hold ends at 1 after the decrement below, which
                // costs the next launch one extra turn; otherwise it ends at -1 and costs none.
                f.comHold = f.topRowEmpty() ? 2 : 0;
                f.comClock = kRestartClock[lv];
                f.comHold -= 1;
            } else {
                // The chosen column is full, so the target is given up: clock -1 brings a new plan
                // two frames later.
                if (top == 0) {
                    f.comHold = 0;
                    f.comClock = -1;
                }
                f.comHold -= 1;
            }
        }
    }

    // Low stacks: push the field up like the boost button.
    int lowestTop = 14;
    for (int c = 0; c < kColumns; ++c) lowestTop = std::min(lowestTop, f.columnTop(c));
    // Rows count downwards, so lowestTop belongs to the tallest stack. At COM level 9 and field
    // level 64 the threshold is 2 - 3 + 10 = 9: the push happens only if no stack reaches above
    // row 9.
    const int threshold = lv == kTopComLevel ? 3 : f.level / 32 - (2 * lv) / 5 + 10;
    if (lowestTop >= threshold && topEmpty && f.riseSpeed < 120 && f.phase == FieldPhase::Idle)
        f.riseAccum += (200 - f.riseSpeed) * f.powerFactor;
}

void ComPlayer::plan(PlayerField& f, kit::RandomState& random) {
    const int x = f.comLevel == kTopComLevel ? f.nextQueue[1] : f.nextQueue[0];

    f.comLowestTop = 15;
    f.comBestScore = 0;
    f.comBestCount = 0;
    for (int c = 0; c < kColumns; ++c) {
        f.comTops[c] = f.columnTop(c);
        f.comBestFlags[c] = 0;
        f.comLowestTop = std::min(f.comLowestTop, f.comTops[c]);
        // Row 15 of the copy keeps what the previous plan's simulation left there.
        std::copy_n(f.cells[c].begin(), kRows - 1, f.comCells[c].begin());
        std::copy_n(f.starFlag[c].begin(), kRows - 1, f.comStars[c].begin());
    }

    const ComStrategy& strategy = strategyOf(f);
    if (strategy.settleSimulation) simulateSettle(f);

    for (int c = 0; c < kColumns; ++c) {
        f.comScores[c] = scoreColumn(f, c, x, strategy);
        // The best starts at 0, so a column with a negative score never sets it. If every column
        // is negative, choose flags none and falls back on stack heights.
        f.comBestScore = std::max(f.comBestScore, f.comScores[c]);
    }
    f.comTarget = choose(f, random);
}

int ComPlayer::scoreColumn(const PlayerField& f, int c, int x, const ComStrategy& strategy) {
    const auto& w = kEvaluatorWeights[int(strategy.evaluator)];
    const int t = f.columnSpace[c];
    // Offsets count from row t. The block would rest in row t - 1, so (0, 0) is the cell under it
    // and (-1, -1) and (1, -1) are its side neighbours.
    auto is = [&](int dc, int dr) { return copyCell(f, c + dc, t + dr) == x; };

    int score = 0;
    if (f.comTops[c] < 1) score += w[TermFullColumn];
    int matched = 0;
    if (is(0, 0)) {
        ++matched;
        score += w[TermBelow];
        if (is(0, 1) && f.comTops[c] < 14) score += w[TermBelowDeeper];
        if (is(-1, 0) && c > 0) score += w[TermBelowLeft];
        if (is(1, 0) && c < 6) score += w[TermBelowRight];
    }
    if (is(-1, -1) && c > 0) {
        ++matched;
        score += w[TermLeft];
        if (is(-2, -1) && c > 1) score += w[TermLeftFurther];
        if (is(-1, -2)) score += w[TermLeftAbove];
        if (is(-1, 0)) score += w[TermLeftBelow];
    }
    if (is(1, -1) && c < 6) {
        ++matched;
        score += w[TermRight];
        if (is(2, -1) && c < 5) score += w[TermRightFurther];
        if (is(1, -2)) score += w[TermRightAbove];
        if (is(1, 0)) score += w[TermRightBelow];
    }
    // With E1, the same colour below and to the left, and nowhere else near, scores 20 + 20 + 10 =
    // 50.
    if (matched >= 2) score += w[TermMultiMatch];

    // Favour dropping onto a block under which the same colour waits.
    if (strategy.chainSetup && !is(0, 0) && c != 0 && c != kColumns - 1) {
        // The colour may wait under one block, or under two of equal colour. A bonus of 1 lifts a
        // column above an equal score but never above a higher one.
        if (is(0, 1)) {
            score += kChainSetupBonus;
        } else if (is(0, 2) && t >= 0 && t + 1 < kRows && f.cells[c][t] == f.cells[c][t + 1]) {
            score += kChainSetupBonus;
        }
    }

    const int top = f.comTops[c];
    if (copyCell(f, c, top) == x && copyStar(f, c, top)) score += kStarTermBonus;
    if (c > 0 && copyCell(f, c - 1, top - 1) == x && copyStar(f, c - 1, top - 1)) score += kStarTermBonus;
    if (c < 6 && copyCell(f, c + 1, top - 1) == x && copyStar(f, c + 1, top - 1)) score += kStarTermBonus;
    return score;
}

// Needs comBestFlags and comBestCount zeroed, as plan does before scoring, and clears the scores
// as it reads them.
int ComPlayer::choose(PlayerField& f, kit::RandomState& random) {
    for (int c = 0; c < kColumns; ++c) {
        if (f.comScores[c] >= f.comBestScore) {
            f.comBestFlags[c] = 1;
            f.comBestCount += 1;
        }
        f.comScores[c] = 0;
    }
    if (f.comBestCount != 0 && f.comBestCount != kColumns) {
        // Redraws until a flagged column comes up; the count test above guarantees that one
        // exists. The number of draws varies and moves the shared generator on.
        for (;;) {
            const int c = random.upTo(6);
            if (f.comBestFlags[c]) return c;
        }
    }
    // Without a preference among the scores, the tallest stacks are avoided: with tops 5, 9, 9, 9,
    // 9, 9, 9 column 0 is redrawn. When all tops are equal every column would be refused and the
    // loop would not end, hence allEqual.
    bool allEqual = true;
    for (int c = 1; c < kColumns; ++c) allEqual = allEqual && f.comTops[c] == f.comTops[0];
    for (;;) {
        const int c = random.upTo(6);
        if (f.comTops[c] != f.comLowestTop || allEqual) return c;
    }
}
