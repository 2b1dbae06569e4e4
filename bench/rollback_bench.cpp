// Rollback benchmarks: a frame of a two-field round that first goes back and plays N frames again
// (what a late button from the other machine costs), and a frame with nothing to take back.
#include <benchmark/benchmark.h>

#include "data/replay_file.h"
#include "match/rollback.h"

namespace {

void setUp(MatchRound& round) {
    RoundSetup setup;
    setup.rules.gameMode = MODE_VERSUS;
    setup.rules.blockPattern = 1;
    setup.seed = 7;
    setup.players = {RoundPlayer{.character = 1, .comLevel = 9}, RoundPlayer{.character = 4, .comLevel = 9}};
    round.setUp(setup);
}

// Each iteration: the remote buttons of the frame N back turn out other than predicted, so the
// next frame restores that frame's state and plays N + 1 frames. range(0) = N (0: no rollback).
void BM_RollbackFrame(benchmark::State& state) {
    const int depth = int(state.range(0));
    MatchRound round(2);
    Rollback rollback(round, 0);
    const auto restart = [&] {
        setUp(round);
        rollback.start();
        // Past the count-down, with the remote side known up to `depth` frames back.
        while (rollback.frame() < MatchRound::kCountdownFrames + 60) {
            rollback.receive(rollback.frame(), 0);
            rollback.advance(0);
        }
    };
    restart();
    std::uint8_t press = 0;
    for (auto _ : state) {
        const int frame = rollback.frame();
        if (depth > 0) {
            for (int f = rollback.remoteKnownUpTo() + 1; f < frame - depth; ++f) rollback.receive(f, 0);
            press ^= BUTTON_LEFT;  // differs from the prediction: the round goes back
            rollback.receive(frame - depth, press);
        } else {
            rollback.receive(frame - 1, 0);
        }
        rollback.advance(std::uint8_t(frame % 7 == 0 ? BUTTON_LAUNCH : 0));
        rollback.drainConfirmed([](const Rollback::Confirmed&) {});
        if (round.phase != PLAY_RUNNING) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
    }
    state.counters["maxRollback"] = rollback.maxRollback;
}
BENCHMARK(BM_RollbackFrame)->Arg(0)->Arg(4)->Arg(8)->Arg(12)->Arg(15);

}  // namespace

BENCHMARK_MAIN();
