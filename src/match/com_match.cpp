#include "match/com_match.h"

#include "field/round_buttons.h"

namespace {
// A round whose fields never settle after the end is called a draw after this many frames.
constexpr int kMostEndedFrames = 60 * 60;
}  // namespace

ComMatch::ComMatch(RoundPlayer side1, RoundPlayer side2, const field::FieldRules& rules) {
    setup_.rules = rules;
    setup_.players = {side1, side2};
    for (RoundPlayer& p : setup_.players) p.isCom = true;
}

void ComMatch::startRound(int seed) {
    setup_.seed = seed;
    round.setUp(setup_);
}

bool ComMatch::frame() {
    // Nobody listens: the sounds a frame asks for are dropped with its events.
    return round.advance({0, 0}).ended;
}

int ComMatch::finishRound() {
    for (int i = 0; i < kMostEndedFrames && round.phase == PLAY_ENDED; ++i) {
        const RoundEvents events = round.advance({BUTTON_LAUNCH, 0});
        if (!events.confirmed) continue;
        const int h1 = events.standing.hp1, h2 = events.standing.hp2;
        if (h2 == 0) return h1 != 0 ? 1 : 0;
        return h1 == 0 ? 2 : 0;
    }
    return 0;
}
