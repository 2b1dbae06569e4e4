// Replay benchmarks: seeking ten minutes into a two-player game (restore the nearest snapshot,
// then run frames up to the point), the same seek ending on the last frames of live play, and
// what the replay screen pays at load to take the snapshots of a ten-minute game. The fields
// load no media, as in runepo-headless --replay.
#include <benchmark/benchmark.h>

#include "data/replay_file.h"
#include "match/replay_runner.h"

namespace {

constexpr int kTenMinutes = 36000;

// Two strong COM fields, slowed by the lowest handicap and with attacks all but off so that the
// round lasts as long as it can (about six and a half minutes), recorded for ten and a half
// minutes of play: the rest runs the fields after the end.
Replay tenMinuteMatch() {
    Replay r;
    r.mode = MODE_FREE_COM;
    r.seed = 20261214;
    r.attackRate = 1000000;
    r.players[0] = {-9, 1, 16, 2};
    r.players[1] = {-9, 1, 16, 5};
    r.playFrames = kTenMinutes + 1800;
    return r;
}

// The farthest frame from its snapshot at or before `frame`: a whole snapshot interval on.
int farthestFrom(int frame) {
    return frame - frame % ReplayRunner::kSnapshotFrames + ReplayRunner::kSnapshotFrames - 1;
}

void seekBench(benchmark::State& state, bool liveEnd) {
    const Replay replay = tenMinuteMatch();
    ReplayRunner runner;
    runner.start(replay, false);
    runner.prepareSnapshots();
    runner.seek(runner.totalFrames());
    const int playEnd = PlayRound::kCountdownFrames + runner.playEndedAt();
    const int target = liveEnd ? farthestFrom(playEnd - ReplayRunner::kSnapshotFrames)
                               : farthestFrom(PlayRound::kCountdownFrames + kTenMinutes);
    for (auto _ : state) {
        runner.seek(0);
        runner.seek(target);
        benchmark::DoNotOptimize(runner.round.field1.score);
    }
    state.counters["target_s"] = double(target) / 60.0;
    state.counters["play_ended_s"] = double(playEnd) / 60.0;
}

void BM_SeekTenMinutes(benchmark::State& state) { seekBench(state, false); }
BENCHMARK(BM_SeekTenMinutes)->Unit(benchmark::kMillisecond);

// The frames run after the snapshot are all frames of live play.
void BM_SeekEndOfLivePlay(benchmark::State& state) { seekBench(state, true); }
BENCHMARK(BM_SeekEndOfLivePlay)->Unit(benchmark::kMillisecond);

void BM_ReplaySnapshotsTenMinutes(benchmark::State& state) {
    const Replay replay = tenMinuteMatch();
    ReplayRunner runner;
    for (auto _ : state) {
        runner.start(replay, false);
        runner.prepareSnapshots();
        benchmark::DoNotOptimize(runner.totalFrames());
    }
    state.counters["snapshot_kb"] = double(sizeof(ReplayRunner::Snapshot)) / 1024.0;
}
BENCHMARK(BM_ReplaySnapshotsTenMinutes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
