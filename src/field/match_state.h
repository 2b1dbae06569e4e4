// A whole match as plain data: both fields' rules state, both COM memories, the match's own
// random generator and the play clock. Saving and restoring it by copying is how a match is resumed
// from any frame (replays seek with it).
#pragma once

#include <array>
#include <cstdint>

#include "field/player_field.h"
#include "platform/kit.h"

namespace field {

struct MatchState {
    std::array<FieldState, 2> fields;
    std::array<ComMemory, 2> com;
    kit::RandomState random;
    int playFrame = 0;
};

static_assert(std::is_trivially_copyable_v<MatchState>);

// A hash of every member of the match (doubles bit for bit): two machines playing the same match
// hold the same checksum at the same frame.
std::uint32_t checksum(const MatchState& state);
// The same of one field and its COM memory alone.
std::uint32_t checksum(const FieldState& field, const ComMemory& com);

inline MatchState saveMatch(const PlayerField& field1, const PlayerField& field2,
                            const kit::RandomState& random, int playFrame) {
    return {{field1.rulesState(), field2.rulesState()},
            {field1.comMemory(), field2.comMemory()},
            random,
            playFrame};
}

// Puts both fields and the match's generator back; returns the play clock of the saved frame.
inline int restoreMatch(const MatchState& state, PlayerField& field1, PlayerField& field2,
                        kit::RandomState& random) {
    field1.restore(state.fields[0], state.com[0]);
    field2.restore(state.fields[1], state.com[1]);
    random = state.random;
    return state.playFrame;
}

}  // namespace field
