// A whole match saved by copying and resumed later plays on exactly as if never interrupted; its
// checksum tells any two matches apart.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "field/match_state.h"
#include "match/com_match.h"
#include "platform/kit.h"

namespace {

std::unique_ptr<ComMatch> newMatch() {
    field::FieldRules rules;
    rules.gameMode = MODE_FREE_COM;
    rules.blockPattern = 0;
    return std::make_unique<ComMatch>(RoundPlayer{.character = 3, .comLevel = 12},
                                      RoundPlayer{.character = 7, .comLevel = 9}, rules);
}

// Frames of COM play, a new round (seeded from the match's generator) after each knock-out; the number
// of rounds finished.
int play(ComMatch& match, int frames) {
    int rounds = 0;
    for (int i = 0; i < frames; ++i) {
        if (match.frame()) {
            match.finishRound();
            match.startRound(match.random.upTo(1 << 30));
            ++rounds;
        }
    }
    return rounds;
}

void expectSameMatch(const RoundState& round, const RoundState& other) {
    EXPECT_EQ(round.countdown, other.countdown);
    EXPECT_EQ(round.phase, other.phase);
    const field::MatchState& a = round.match;
    const field::MatchState& b = other.match;
    EXPECT_EQ(a.playFrame, b.playFrame);
    EXPECT_TRUE(a.fields[0] == b.fields[0]);
    EXPECT_TRUE(a.fields[1] == b.fields[1]);
    EXPECT_TRUE(a.com[0] == b.com[0]);
    EXPECT_TRUE(a.com[1] == b.com[1]);
    EXPECT_TRUE(a.random.generator == b.random.generator);
}

TEST(MatchCopy, ResumedCopyEqualsTheUninterruptedMatch) {
    constexpr int kSaveAt = 3000, kOnward = 10000;
    kit::seedRandom(2024);
    auto straight = newMatch();
    straight->startRound(777);
    play(*straight, kSaveAt + kOnward);
    const RoundState expected = straight->save();

    kit::seedRandom(2024);
    auto interrupted = newMatch();
    interrupted->startRound(777);
    play(*interrupted, kSaveAt);
    const RoundState saved = interrupted->save();
    // Wander off: more play, a new round and another seed, then go back to the copy on other fields.
    play(*interrupted, 4321);
    interrupted->startRound(99);
    kit::seedRandom(5);
    auto resumed = newMatch();
    resumed->startRound(1);
    resumed->restore(saved);
    EXPECT_EQ(resumed->playFrame(), saved.match.playFrame);
    EXPECT_GT(play(*resumed, kOnward), 0) << "the stretch after the copy crosses a knock-out";

    expectSameMatch(resumed->save(), expected);
}

TEST(MatchCopy, RestoringAFieldShowsItsCountersAtOnce) {
    auto match = newMatch();
    match->startRound(5);
    RoundState state = match->save();
    state.match.fields[0].score = 4800;
    state.match.fields[0].incoming = 300;
    match->restore(state);
    EXPECT_EQ(match->field1.shownScore[0], 4800);
    EXPECT_EQ(match->field1.shownIncoming, 300);
}

// Equal matches hash alike; a change of any one member (or a small change of a double) does not.
TEST(MatchChecksum, EveryMemberCounts) {
    auto match = newMatch();
    match->startRound(31);
    play(*match, 900);
    const field::MatchState base = match->save().match;
    field::MatchState copy = base;
    EXPECT_EQ(field::checksum(copy), field::checksum(base));

    const std::pair<const char*, std::function<void(field::MatchState&)>> changes[] = {
        {"a cell of field 2", [](field::MatchState& m) { m.fields[1].cells[4][9] ^= 1; }},
        {"hp, by a little",
         [](field::MatchState& m) { m.fields[0].hp = std::nextafter(m.fields[0].hp, 1e9); }},
        {"score", [](field::MatchState& m) { m.fields[0].score += 1; }},
        {"a bool", [](field::MatchState& m) { m.fields[1].erasedThisStep = !m.fields[1].erasedThisStep; }},
        {"a rule", [](field::MatchState& m) { m.fields[0].rules.attackRate += 1; }},
        {"a COM plan's score", [](field::MatchState& m) { m.com[1].comScores[2] += 1; }},
        {"a COM copy grid's star", [](field::MatchState& m) { m.com[0].comStars[6][15] ^= 1; }},
        {"the generator's draw count", [](field::MatchState& m) { m.random.draws += 1; }},
        {"the generator's position", [](field::MatchState& m) { m.random.generator.discard(1); }},
        {"the play frame", [](field::MatchState& m) { m.playFrame += 1; }},
        {"fields swapped", [](field::MatchState& m) { std::swap(m.fields[0], m.fields[1]); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        field::MatchState changed = base;
        change(changed);
        EXPECT_NE(field::checksum(changed), field::checksum(base));
    }
}

}  // namespace
