// Online play's costs below the session: encoding and decoding a full input packet (sent and read
// every frame by each side), a frame of two links over the simulated network, and the time a
// joiner takes to connect to a host over the loopback interface.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <thread>

#include "net/protocol.h"
#include "net/sim_network.h"
#include "net/transport.h"

namespace {

net::Inputs fullRun() {
    net::Inputs in;
    in.session = 0x1122334455667788ull;
    in.frame = 12345;
    in.count = std::uint8_t(net::kMaxInputRun);
    for (std::size_t i = 0; i < net::kMaxInputRun; ++i) in.buttons[i] = std::uint16_t(i * 3);
    in.ack = 12340;
    in.currentFrame = 12346;
    return in;
}

void BM_EncodeInputs(benchmark::State& state) {
    const net::Message m = fullRun();
    std::array<std::uint8_t, net::kMaxPacket> out{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(net::encode(m, out));
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = double(net::encode(m, out));
}
BENCHMARK(BM_EncodeInputs);

void BM_DecodeInputs(benchmark::State& state) {
    std::array<std::uint8_t, net::kMaxPacket> out{};
    const std::size_t size = net::encode(fullRun(), out);
    const std::span<const std::uint8_t> packet(out.data(), size);
    for (auto _ : state) benchmark::DoNotOptimize(net::decode(packet));
}
BENCHMARK(BM_DecodeInputs);

// One frame of both sides: each sends its input packet, the network moves on 16 ms, both read.
void BM_SimNetworkFrame(benchmark::State& state) {
    const net::SimConditions c{
        .delayMs = 75, .jitterMs = 20, .loss = 0.05, .duplicate = 0.01, .reorder = 0.05};
    net::SimNetwork network(1, c, c);
    std::array<std::uint8_t, net::kMaxPacket> out{};
    const std::size_t size = net::encode(fullRun(), out);
    const std::span<const std::uint8_t> packet(out.data(), size);
    net::LinkEvent e;
    std::uint32_t now = 0;
    for (auto _ : state) {
        now += 16;
        for (net::Link* link : {&network.a(), &network.b()}) {
            link->service(now);
            while (link->poll(e)) benchmark::DoNotOptimize(e.size);
            link->send(net::Channel::Unreliable, packet);
        }
    }
}
BENCHMARK(BM_SimNetworkFrame);

std::uint32_t nowMs() {
    return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

// From a join started to both sides connected (the joiner's Hello taken by the host), over
// loopback, servicing both every millisecond (a frame services them every 16.7 ms, so a game adds
// up to a frame or two to this).
void BM_ConnectOverLoopback(benchmark::State& state) {
    auto host = net::EnetLink::host(0);
    if (!host) {
        state.SkipWithError("no port to host on");
        return;
    }
    net::LinkEvent e;
    std::array<std::uint8_t, net::kMaxPacket> hello{};
    const std::size_t helloSize =
        net::encode(net::Hello{net::localVersions(), 1, net::PlayerName::from("bench"), {}}, hello);
    for (auto _ : state) {
        auto joiner = net::EnetLink::join("127.0.0.1", host->localPort());
        bool said = false;
        while (!(host->connected() && joiner->connected())) {
            if (joiner->connected() && !said)
                said = joiner->send(net::Channel::Reliable, {hello.data(), helloSize});
            for (net::Link* link :
                 {static_cast<net::Link*>(host.get()), static_cast<net::Link*>(joiner.get())}) {
                link->service(nowMs());
                while (link->poll(e)) {
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.PauseTiming();
        joiner.reset();  // leaves at once; the host takes the next joiner after it hears so
        while (host->connected()) {
            host->service(nowMs());
            while (host->poll(e)) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConnectOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
