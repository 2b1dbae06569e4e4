// A headless COM-versus-COM match on two fields, frame for frame as a COM battle on the play
// screen runs: the round's own step (the count-down; in play each COM thinks, then both fields
// move, attacks are exchanged and the knock-out is tested; then the frames after the end up to the
// earliest confirmation). Used by runepo-comsim, the benchmarks and the determinism tests.
#pragma once

#include "field/field_rules.h"
#include "match/match_round.h"

class ComMatch {
public:
    // Each side a COM of its level (whatever `isCom` says), with its character and handicap.
    ComMatch(RoundPlayer side1, RoundPlayer side2, const field::FieldRules& rules);
    ComMatch(const ComMatch&) = delete;
    ComMatch& operator=(const ComMatch&) = delete;

    // Sets both fields up with the same seed, as a two-player round does, and starts the
    // count-down.
    void startRound(int seed);
    // One frame of the round; true in the frame play ended.
    bool frame();
    // After the end: A pressed every frame until the round takes it (60 frames at the least, and
    // only once no field erased in its last step); the winner by the fields' HP then: 1 or 2 for
    // the winning field, 0 for a draw.
    int finishRound();
    RoundState save() const { return round.saveRound(); }
    void restore(const RoundState& state) { round.restoreRound(state); }
    int playFrame() const { return round.playFrames; }

    MatchRound round{2};
    PlayerField& field1 = round.field1;
    PlayerField& field2 = round.field2;
    kit::RandomState& random = round.random;  // the match's own generator

private:
    RoundSetup setup_;
};
