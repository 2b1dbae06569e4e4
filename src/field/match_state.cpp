#include "field/match_state.h"

#include <bit>

namespace field {

namespace {

// Adds one member by value: numbers and enums as their bytes, floating point as its bits, and
// arrays of those (which hold no padding) whole.
template <class T>
void mix(kit::Fnv1a& hash, const T& value) {
    if constexpr (std::is_floating_point_v<T>) {
        const auto bits = std::bit_cast<std::uint64_t>(double(value));
        hash.add(&bits, sizeof bits);
    } else {
        static_assert(std::has_unique_object_representations_v<T>, "a member with padding: add its members");
        hash.add(&value, sizeof value);
    }
}

template <class... T>
void mixAll(kit::Fnv1a& hash, const T&... values) {
    (mix(hash, values), ...);
}

void mixField(kit::Fnv1a& hash, const FieldState& f) {
    mixAll(hash, f.outcome, f.playerNo, f.versus, f.leftHeld, f.rightHeld, f.cells, f.groupSize, f.eraseFlash,
           f.starFlag, f.chainTable, f.nextQueue, f.starCountdown, f.starBias, f.starHitColour, f.risePixels,
           f.riseAccum, f.riseSpeed, f.launchColumn, f.launchY, f.cursorColumn, f.colourCount, f.chain,
           f.score, f.incoming, f.incomingReady, f.outgoing, f.erasedTotal, f.level, f.hp, f.chainMarkColumn,
           f.chainMarkRow, f.phase, f.launchPhase, f.waitTimer, f.launchWait, f.nextLevelFrame, f.isCom,
           f.comLevel, f.character, f.powerFactor, f.paceFactor, f.fxClock, f.stepPoints, f.columnSpace,
           f.calmFrames, f.erasedThisStep, f.bestChain);
    // Whether a survival round keeps the first round's pictures (survivalWins) changes nothing it plays.
    mixAll(hash, f.rules.abilitiesOn, f.rules.attackRate, f.rules.blockPattern, f.rules.gameMode);
}

void mixCom(kit::Fnv1a& hash, const ComMemory& c) {
    mixAll(hash, c.comClock, c.comTarget, c.comHold, c.comScores, c.comTops, c.comLowestTop, c.comBestFlags,
           c.comBestScore, c.comBestCount, c.comCells, c.comStars);
}

}  // namespace

std::uint32_t checksum(const MatchState& state) {
    kit::Fnv1a hash;
    for (const FieldState& f : state.fields) mixField(hash, f);
    for (const ComMemory& c : state.com) mixCom(hash, c);
    // The generator's state words and position hold no padding, so its bytes are its state.
    static_assert(std::has_unique_object_representations_v<std::mt19937>);
    mixAll(hash, state.random.generator, state.random.draws, state.playFrame);
    return hash.value;
}

std::uint32_t checksum(const FieldState& field, const ComMemory& com) {
    kit::Fnv1a hash;
    mixField(hash, field);
    mixCom(hash, com);
    return hash.value;
}

}  // namespace field
