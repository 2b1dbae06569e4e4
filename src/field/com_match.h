// A headless COM-versus-COM match on two fields, played the way the title demonstration plays
// it; used by runepo-comsim, the benchmarks and the determinism tests.
#pragma once

#include "field/field_rules.h"
#include "field/match_state.h"
#include "field/player_field.h"

namespace field {

// One COM side of a match.
struct ComSide {
    int comLevel = 9;
    int character = 0;
    int handicap = 0;
};

// Two COM fields playing rounds against each other without drawing.
class ComMatch {
public:
    ComMatch(ComSide side1, ComSide side2, const FieldRules& rules);

    // Sets both fields up with the same seed, as a two-player round does.
    void startRound(int seed);
    // One frame of play: both updates, the attack transfer, both COM steps, the knock-out test.
    // True when a field was knocked out this frame.
    bool frame();
    // After a knock-out: the 60 stopped frames before a round can be confirmed, then the result
    // by truncated HP: 1 or 2 for the winning field, 0 for a draw.
    int finishRound();
    // The whole match, to go back to later.
    MatchState save() const;
    void restore(const MatchState& state);

    PlayerField field1, field2;
    kit::RandomState random;  // the match's own generator
    int playFrame = 0;

private:
    void endFrame();

    ComSide side1_, side2_;
    FieldRules rules_;
};

}  // namespace field
