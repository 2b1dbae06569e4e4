/*
 * Packets wait in two queues, one per sending direction: send() on one end stamps a due time
 * through put(), and poll() on the other end takes out what has come due. The due time is counted
 * from the sender's clock but checked against the receiver's, so both ends need service() with the
 * same timeline before they send or poll. Each end also walks through a small state machine, whose
 * changes poll() reports as events.
 */
#include "net/sim_network.h"

#include <algorithm>
#include <cstring>

namespace net {

SimNetwork::SimNetwork(std::uint64_t seed, SimConditions aToB, SimConditions bToA) {
    directions_[0].conditions = aToB;
    directions_[1].conditions = bToA;
    // Each direction draws from its own stream, so traffic one way never shifts the other's luck.
    directions_[0].random.seed(seed);
    directions_[1].random.seed(seed ^ 0x9E3779B97F4A7C15ull);
    for (int i = 0; i < 2; ++i) {
        ends_[i].network = this;
        ends_[i].index = i;
        directions_[i].queue.reserve(256);
    }
}

void SimNetwork::setConditions(int from, SimConditions conditions) {
    directions_[from].conditions = conditions;
}

void SimNetwork::sever() {
    severed_ = true;
    for (Direction& d : directions_) d.queue.clear();
}

// The top 53 bits of a draw scaled by 2^-53 give a value from 0 up to but not including 1, so a
// share of 0 never hits and a share of 1 always does.
double SimNetwork::chance(Direction& d) { return double(d.random() >> 11) * 0x1.0p-53; }

void SimNetwork::put(int from, Channel channel, std::span<const std::uint8_t> packet, bool farewell) {
    if (severed_) return;
    Direction& d = directions_[from];
    const SimConditions& c = d.conditions;
    const std::uint32_t now = ends_[from].nowMs_;
    // The + 1 makes jitterMs itself reachable, and widening first keeps the largest jitterMs from
    // wrapping to a modulo by zero.
    auto due = [&] { return now + c.delayMs + std::uint32_t(d.random() % (std::uint64_t(c.jitterMs) + 1)); };
    int copies = 1;
    std::uint32_t dueMs = due();
    if (channel == Channel::Reliable) {
        // Never due before the previous reliable packet: after one due at 130, a draw of 110
        // becomes 130, and the send order breaks the tie.
        dueMs = std::max(dueMs, d.lastReliableDueMs);
        d.lastReliableDueMs = dueMs;
    } else {
        if (chance(d) < c.loss) return;
        if (chance(d) < c.duplicate) copies = 2;
        // With jitterMs 10 this holds the packet back 1 to 40 ms more.
        if (chance(d) < c.reorder)
            dueMs += 1 + std::uint32_t(d.random() % (2 * std::uint64_t(c.jitterMs) + 20));
    }
    for (int k = 0; k < copies; ++k) {
        if (d.queue.size() >= kMaxInFlight) {
            overflowed_ += 1;
            return;
        }
        InFlight& f = d.queue.emplace_back();
        // The second copy draws its own jitter without the reorder delay, so it may arrive first.
        f.dueMs = k == 0 ? dueMs : due();
        f.order = order_++;
        f.channel = channel;
        f.farewell = farewell;
        f.size = std::uint16_t(packet.size());
        std::copy(packet.begin(), packet.end(), f.bytes.begin());
    }
}

bool SimNetwork::End::send(Channel channel, std::span<const std::uint8_t> packet) {
    if (packet.size() > kMaxPacket) {
        counters_.oversize += 1;
        return false;
    }
    if (state_ != State::Connected) return false;
    // A packet lost in put() still counts as sent and returns true, so the sender can't tell.
    network->put(index, channel, packet, false);
    counters_.packetsSent += 1;
    counters_.bytesSent += packet.size();
    return true;
}

bool SimNetwork::End::poll(LinkEvent& event) {
    switch (state_) {
        case State::Announcing:
            state_ = State::Connected;
            event.type = LinkEvent::Type::Connected;
            event.size = 0;
            return true;
        case State::Closing:
            state_ = State::Closed;
            event.type = LinkEvent::Type::Disconnected;
            event.size = 0;
            return true;
        case State::Closed: return false;
        case State::Connected: break;
    }
    std::vector<InFlight>& queue = network->directions_[1 - index].queue;
    auto next = queue.end();
    // The queue is in send order, not due order, hence the full scan.
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (it->dueMs > nowMs_) continue;
        if (next == queue.end() || it->dueMs < next->dueMs ||
            (it->dueMs == next->dueMs && it->order < next->order))
            next = it;
    }
    if (next == queue.end()) return false;
    if (next->farewell) {
        queue.erase(next);
        state_ = State::Closed;
        event.type = LinkEvent::Type::Disconnected;
        event.size = 0;
        return true;
    }
    event.type = LinkEvent::Type::Received;
    event.channel = next->channel;
    event.size = next->size;
    std::memcpy(event.bytes.data(), next->bytes.data(), next->size);
    queue.erase(next);
    counters_.packetsReceived += 1;
    counters_.bytesReceived += event.size;
    return true;
}

std::uint32_t SimNetwork::End::pingMs() const {
    const SimConditions& there = network->directions_[index].conditions;
    const SimConditions& back = network->directions_[1 - index].conditions;
    // Delays 40 and 60 with jitters 10 and 20 give 115, the average round trip before reordering.
    return there.delayMs + back.delayMs + (there.jitterMs + back.jitterMs) / 2;
}

void SimNetwork::End::disconnect() {
    if (state_ != State::Connected && state_ != State::Announcing) return;
    // Travelling as reliable, the farewell arrives after the reliable packets sent before it.
    network->put(index, Channel::Reliable, {}, true);
    state_ = State::Closing;
}

}  // namespace net
