// Two links joined inside one process over a network that misbehaves on purpose: each direction
// delays, jitters, loses, duplicates and reorders packets as it is told, on a clock the caller
// drives in milliseconds. The reliable channel stays whole and in order (only late); loss,
// duplicates and reordering touch the unreliable channel alone. Every draw comes from the seed, so
// a failing case plays again exactly.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "net/transport.h"

namespace net {

// How one direction of the simulated network behaves.
struct SimConditions {
    std::uint32_t delayMs = 0;   // one way, before jitter
    std::uint32_t jitterMs = 0;  // each packet later by 0..jitterMs more
    double loss = 0;             // share of unreliable packets lost
    double duplicate = 0;        // share of unreliable packets that arrive twice
    double reorder = 0;          // share of unreliable packets held back behind later ones
};

class SimNetwork {
public:
    // Packets in flight per direction beyond which more are dropped (and counted).
    static constexpr std::size_t kMaxInFlight = 4096;

    explicit SimNetwork(std::uint64_t seed, SimConditions aToB = {}, SimConditions bToA = {});
    SimNetwork(const SimNetwork&) = delete;
    SimNetwork& operator=(const SimNetwork&) = delete;

    // The two ends: a is the host's, b the joiner's. Both start connected.
    Link& a() { return ends_[0]; }
    Link& b() { return ends_[1]; }
    // Conditions of the direction from end 0 (a) or 1 (b), from the next packet sent on.
    void setConditions(int from, SimConditions conditions);
    // The cable pulled: every packet in flight and every one sent from now on vanishes, and
    // neither end is told. (Link::disconnect is the polite way out.)
    void sever();
    // Packets waiting in the direction from end `from`, and those dropped for want of room.
    std::size_t inFlight(int from) const { return directions_[from].queue.size(); }
    std::uint64_t overflowed() const { return overflowed_; }

private:
    struct InFlight {
        std::uint32_t dueMs;
        std::uint64_t order;  // send order, to break ties
        Channel channel;
        bool farewell;  // the sender left
        std::uint16_t size;
        std::array<std::uint8_t, kMaxPacket> bytes;
    };
    struct Direction {
        SimConditions conditions;
        std::mt19937_64 random;
        std::vector<InFlight> queue;
        std::uint32_t lastReliableDueMs = 0;
    };
    class End final : public Link {
    public:
        bool send(Channel channel, std::span<const std::uint8_t> packet) override;
        bool poll(LinkEvent& event) override;
        void service(std::uint32_t nowMs) override { nowMs_ = nowMs; }
        std::uint32_t pingMs() const override;
        bool connected() const override { return state_ == State::Connected; }
        void disconnect() override;

        SimNetwork* network = nullptr;
        int index = 0;

    private:
        friend class SimNetwork;
        enum class State { Announcing, Connected, Closing, Closed };
        State state_ = State::Announcing;
        std::uint32_t nowMs_ = 0;
    };

    void put(int from, Channel channel, std::span<const std::uint8_t> packet, bool farewell);
    double chance(Direction& d);

    std::array<Direction, 2> directions_;
    std::array<End, 2> ends_;
    std::uint64_t order_ = 0;
    std::uint64_t overflowed_ = 0;
    bool severed_ = false;
};

}  // namespace net
