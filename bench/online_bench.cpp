// Online play over a simulated line at several round trips: what a frame costs with rollback, how
// often and how deep the round goes back, how often a side holds back a frame, and the traffic.
// range(0) = round trip in ms (jitter 10 % of it, 2 % loss). Counters are per second of play.
#include <benchmark/benchmark.h>

#include <chrono>

#include "data/replay_file.h"
#include "net/session.h"
#include "net/sim_network.h"
#include "platform/kit.h"

namespace {

// Held directions for stretches and presses now and then, as a player at the keys.
struct Player {
    kit::RandomState random;
    std::uint8_t held = 0;
    std::uint8_t next(const MatchRound& round) {
        if (round.phase == PLAY_ENDED) return BUTTON_LAUNCH;
        if (random.upTo(20) == 0)
            held = std::uint8_t(random.upTo(31) & (BUTTON_RISE | BUTTON_LEFT | BUTTON_RIGHT));
        return std::uint8_t(held | (random.upTo(10) == 0 ? BUTTON_LAUNCH : 0));
    }
};

struct Side {
    Side(net::Link& link, net::Role role) : session(link, role, net::PlayerName::from("bench"), {}) {}
    net::Session session;
    MatchRound round{2};
    Player player;
};

void BM_OnlineFrame(benchmark::State& state) {
    const auto rtt = std::uint32_t(state.range(0));
    net::SimConditions line;
    line.delayMs = rtt / 2;
    line.jitterMs = rtt / 10;
    line.loss = 0.02;
    double playSeconds = 0, tickSeconds = 0;
    std::int64_t rollbacks = 0, held = 0, ticks = 0, bytesA = 0;
    int deepest = 0, seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        net::SimNetwork network(std::uint64_t(seed), line, line);
        Side a(network.a(), net::Role::Host), b(network.b(), net::Role::Guest);
        a.player.random.seed(seed * 2);
        b.player.random.seed(seed * 2 + 1);
        ++seed;
        std::uint32_t now = 0;
        // Meet and choose.
        while (a.session.phase() != net::Session::Phase::Selecting ||
               b.session.phase() != net::Session::Phase::Selecting) {
            now += 17;
            a.session.update(now);
            b.session.update(now);
        }
        for (Side* s : {&a, &b}) s->session.select(seed % 11, 0, true);
        while (!a.session.remoteSelect().chosen || !b.session.remoteSelect().chosen) {
            now += 17;
            a.session.update(now);
            b.session.update(now);
        }
        for (Side* s : {&a, &b}) {
            s->round.setUp(net::roundSetupOf(s->session.setup()));
            s->session.startRound(s->round);
        }
        state.ResumeTiming();
        // A minute of play (or the round's end), each side's tick timed as the frame loop runs it.
        const auto start = std::chrono::steady_clock::now();
        int frames = 0;
        for (; frames < 3600 && a.session.phase() == net::Session::Phase::Playing; ++frames) {
            now += 17;
            for (Side* s : {&a, &b}) {
                s->session.update(now);
                RoundEvents events;
                s->session.tick(s->player.next(s->round), events);
                s->session.drainConfirmed([](const Rollback::Confirmed&) {});
            }
        }
        tickSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        playSeconds += frames / 60.0;
        ticks += 2 * frames;
        for (Side* s : {&a, &b}) {
            if (const Rollback* r = s->session.rollback()) {
                rollbacks += r->rollbacks;
                deepest = std::max(deepest, r->maxRollback);
            }
            held += s->session.counters().heldBack;
        }
        bytesA += std::int64_t(network.a().counters().bytesSent);
        state.ResumeTiming();
    }
    state.counters["rollbacksPerSecond"] = double(rollbacks) / 2 / playSeconds;
    state.counters["deepestRollback"] = deepest;
    state.counters["heldFramesPerSecond"] = double(held) / 2 / playSeconds;
    state.counters["usPerSideFrame"] = tickSeconds * 1e6 / double(ticks);
    state.counters["bytesPerSecondEachWay"] = double(bytesA) / playSeconds;
}
BENCHMARK(BM_OnlineFrame)
    ->Arg(0)
    ->Arg(50)
    ->Arg(100)
    ->Arg(150)
    ->Arg(250)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
