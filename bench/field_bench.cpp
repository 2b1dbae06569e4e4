// Field engine benchmarks: a whole COM-versus-COM match frame, copying a match, one COM plan, one new row.
#include <benchmark/benchmark.h>

#include "field/com_player.h"
#include "field/player_field.h"
#include "match/com_match.h"
#include "platform/kit.h"

namespace {

// The generator these fields draw from, as a match would own it.
kit::RandomState rng;

field::FieldRules benchRules() {
    field::FieldRules rules;
    rules.blockPattern = 1;
    rules.gameMode = MODE_FREE_COM;
    rules.attackRate = 100;
    return rules;
}

// One frame of a COM battle's round: both COM steps, both updates, the attack transfer and the
// knock-out test (and the count-down's frames at the start of each round).
// A knock-out starts the next round in place (about once per several thousand frames).
void BM_ComVsComFrame(benchmark::State& state) {
    const int level = int(state.range(0));
    ComMatch match({.character = 3, .comLevel = level}, {.character = 8, .comLevel = level}, benchRules());
    int seed = 1;
    match.startRound(seed);
    for (auto _ : state) {
        if (match.frame()) match.startRound(++seed);
        benchmark::DoNotOptimize(match.field1.score);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComVsComFrame)->Arg(9)->Arg(16);

// Saving a whole match (both fields' rules state, both COM memories, the generator) and putting
// it back: what a replay pays for each seek.
void BM_CopyMatch(benchmark::State& state) {
    ComMatch match({.character = 3, .comLevel = 9}, {.character = 8, .comLevel = 9}, benchRules());
    match.startRound(1);
    for (int i = 0; i < 3000; ++i)
        if (match.frame()) match.startRound(i);
    for (auto _ : state) {
        const RoundState saved = match.save();
        benchmark::DoNotOptimize(&saved);
        match.restore(saved);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(sizeof(RoundState)));
}
BENCHMARK(BM_CopyMatch);

// A field in the middle of a game: the set-up rows plus a few launched blocks.
void midGame(PlayerField& f, int comLevel, int character) {
    f.setUp(rng, 0, 1, 42, true, true, comLevel, benchRules());
    f.setCharacter(character);
    for (int c = 0; c < 7; ++c) {
        f.cells[c][8] = 1 + (c * 3) % 5;
        f.cells[c][7] = 1 + (c * 2 + 1) % 5;
        f.columnSpace[c] = 7;
    }
    f.starFlag[2][8] = 1;
}

// One plan: copy, (for level 16 and some characters) the settle simulation, seven column scores
// and the choice.
void BM_ComPlan(benchmark::State& state) {
    PlayerField f;
    midGame(f, int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        ComPlayer::plan(f, rng);
        benchmark::DoNotOptimize(f.comTarget);
    }
}
BENCHMARK(BM_ComPlan)->Args({9, 0})->Args({9, 8})->Args({16, 0});

// One new row entering: the shift, seven drawn cells with their group tests and the star count.
void BM_NewRow(benchmark::State& state) {
    PlayerField f;
    midGame(f, 9, 0);
    const field::CellGrid cells = f.cells;
    const field::MarkGrid stars = f.starFlag;
    for (auto _ : state) {
        f.cells = cells;
        f.starFlag = stars;
        f.phase = FieldPhase::Idle;
        f.risePixels = 26;
        f.updateStopped(rng, PLAY_RUNNING, false, 0);  // the rise step of a running round
        benchmark::DoNotOptimize(f.cells);
    }
}
BENCHMARK(BM_NewRow);

}  // namespace

BENCHMARK_MAIN();
