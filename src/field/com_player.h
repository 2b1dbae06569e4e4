// The COM player: plans a target column for the next block, walks the launcher there, launches
// and pushes the field up while its stacks are low. What it remembers is the field's ComMemory.
#pragma once

#include "field/com_tables.h"
#include "platform/kit.h"

class PlayerField;

struct ComPlayer {
    // One frame of COM control (the screen calls it through PlayerField::comThink).
    static void think(PlayerField& f, kit::RandomState& random);
    // Scores all columns for the colour to be launched and stores the chosen one in comTarget.
    static void plan(PlayerField& f, kit::RandomState& random);
    // The score of one column for colour x, from the copy grid of the latest plan.
    static int scoreColumn(const PlayerField& f, int column, int x, const field::ComStrategy& strategy);
    // Picks a column from the scores of the latest plan.
    static int choose(PlayerField& f, kit::RandomState& random);
    static const field::ComStrategy& strategyOf(const PlayerField& f);
};
