/*
 * Plays rounds between two COM-driven fields without drawing. startRound sets both fields up,
 * frame is called until it returns true, and finishRound then runs the stopped frames and names
 * the winner. Both fields draw from the one generator `random`, so the order of the calls on them
 * is part of the result.
 */
#include "field/com_match.h"

namespace field {

ComMatch::ComMatch(ComSide side1, ComSide side2, const FieldRules& rules)
    : side1_(side1), side2_(side2), rules_(rules) {}

void ComMatch::startRound(int seed) {
    field1.setUp(random, side1_.handicap, 1, seed, true, true, side1_.comLevel, rules_);
    field2.setUp(random, side2_.handicap, 2, seed, true, true, side2_.comLevel, rules_);
    field1.setCharacter(side1_.character);
    field2.setCharacter(side2_.character);
    playFrame = 0;
}

bool ComMatch::frame() {
    ++playFrame;
    // field1 sees field2's chain as the last frame left it, while field2 sees field1's chain
    // already updated.
    field1.update(random, playFrame, field2.chain >= 1);
    field2.update(random, playFrame, field1.chain >= 1);
    exchangeAttacks(field1, field2);
    field1.comThink(random);
    field2.comThink(random);
    const bool out = field1.checkKnockout() || field2.checkKnockout();
    endFrame();
    return out;
}

MatchState ComMatch::save() const { return saveMatch(field1, field2, random, playFrame); }

void ComMatch::restore(const MatchState& state) { playFrame = restoreMatch(state, field1, field2, random); }

void ComMatch::endFrame() {
    field1.floorHp();
    field2.floorHp();
    // No one listens: the sounds asked for are dropped.
    field1.soundEvents = field2.soundEvents = 0;
}

int ComMatch::finishRound() {
    for (int i = 0; i < 60; ++i) {
        field1.updateStopped(random, PLAY_ENDED, field2.chain >= 1, int(field2.hp));
        field2.updateStopped(random, PLAY_ENDED, field1.chain >= 1, int(field1.hp));
        exchangeAttacks(field1, field2);
        endFrame();
    }
    const int h1 = int(field1.hp), h2 = int(field2.hp);
    // With h1 = 0 and h2 = 12 the result is 2; two zeros, or two non-zero values, give 0.
    if (h2 == 0) return h1 != 0 ? 1 : 0;
    if (h1 == 0) return 2;
    return 0;
}

}  // namespace field
