// A whole match saved by copying and resumed later plays on exactly as if never interrupted.
#include <gtest/gtest.h>

#include <memory>

#include "field/com_match.h"
#include "field/match_state.h"
#include "platform/kit.h"

namespace {

std::unique_ptr<field::ComMatch> newMatch() {
    field::FieldRules rules;
    rules.loadMedia = false;
    rules.gameMode = MODE_FREE_COM;
    rules.blockPattern = 0;
    return std::make_unique<field::ComMatch>(field::ComSide{12, 3}, field::ComSide{9, 7}, rules);
}

// Frames of COM play, a new round (seeded from the match's generator) after each knock-out; the number
// of rounds finished.
int play(field::ComMatch& match, int frames) {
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

void expectSameMatch(const field::MatchState& a, const field::MatchState& b) {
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
    const field::MatchState expected = straight->save();

    kit::seedRandom(2024);
    auto interrupted = newMatch();
    interrupted->startRound(777);
    play(*interrupted, kSaveAt);
    const field::MatchState saved = interrupted->save();
    // Wander off: more play, a new round and another seed, then go back to the copy on other fields.
    play(*interrupted, 4321);
    interrupted->startRound(99);
    kit::seedRandom(5);
    auto resumed = newMatch();
    resumed->startRound(1);
    resumed->restore(saved);
    EXPECT_EQ(resumed->playFrame, saved.playFrame);
    EXPECT_GT(play(*resumed, kOnward), 0) << "the stretch after the copy crosses a knock-out";

    expectSameMatch(resumed->save(), expected);
}

TEST(MatchCopy, RestoringAFieldShowsItsCountersAtOnce) {
    auto match = newMatch();
    match->startRound(5);
    field::MatchState state = match->save();
    state.fields[0].score = 4800;
    state.fields[0].incoming = 300;
    match->restore(state);
    EXPECT_EQ(match->field1.shownScore[0], 4800);
    EXPECT_EQ(match->field1.shownIncoming, 300);
}

}  // namespace
