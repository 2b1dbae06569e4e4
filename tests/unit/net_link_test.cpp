// The links under the online session: the simulated network's promises, the UDP link over the
// loopback interface (one peer, a busy answer to the next, bad packets counted, departures seen),
// finding hosts on the local network and asking for a router's port.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/discovery.h"
#include "net/port_mapping.h"
#include "net/protocol.h"
#include "net/sim_network.h"
#include "net/transport.h"
#include "support/beacon_from.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Type = net::LinkEvent::Type;

// The buffer starts at the largest packet size and is then cut to what encode wrote. A message
// encode refuses gives 0 and so an empty packet.
Bytes packetOf(const net::Message& m) {
    Bytes out(net::kMaxPacket);
    out.resize(net::encode(m, out));
    return out;
}

// What one end heard: each received packet's ping stamp (the tests number their packets with it)
// and channel, and the other events in order.
struct Heard {
    // Split by channel because only the reliable one promises that nothing is missing, doubled or
    // out of order.
    std::vector<std::uint32_t> reliable, unreliable;
    // Every event lands here, received packets included, so front() and back() tell what came
    // first and last on the link.
    std::vector<Type> events;
    // The bytes of all received packets from both channels, also those that are no ping; this is
    // where a Hello or a Refuse can be found.
    std::vector<Bytes> raw;
};

// Empties the link's event queue into `heard`. It only appends, so repeated calls build up one
// history, and a test that wants to count from a certain point clears the lists itself.
void drain(net::Link& link, Heard& heard) {
    net::LinkEvent e;
    while (link.poll(e)) {
        heard.events.push_back(e.type);
        if (e.type != Type::Received) continue;
        // Copied out before the next poll, which reuses the same event object.
        heard.raw.emplace_back(e.data().begin(), e.data().end());
        const auto m = net::decode(e.data());
        // A packet that is no ping has no stamp to note and stays in `raw` alone.
        if (!m || !std::holds_alternative<net::Ping>(*m)) continue;
        (e.channel == net::Channel::Reliable ? heard.reliable : heard.unreliable)
            .push_back(std::get<net::Ping>(*m).stamp);
    }
}

// One UDP datagram to a port of this machine, from no connection at all.
void sendDatagram(std::uint16_t port, const Bytes& bytes) {
    const int raw = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // Port and address go into the structure in network byte order: 7360 is 0x1CC0 and must lie in
    // memory as 1C C0.
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(raw, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(raw);
}

std::uint32_t sendNumbered(net::Link& link, net::Channel channel, std::uint32_t number) {
    // The number travels as the ping's stamp. The link's own result is passed on: nonzero when it
    // took the packet, 0 when it refused it.
    return link.send(channel, packetOf(net::Ping{1, number}));
}

// Runs both ends of a simulated network from 0 to `untilMs`, sending packet n on both channels
// from a to b at millisecond n for n < count.
Heard runTraffic(net::SimNetwork& network, std::uint32_t count, std::uint32_t untilMs) {
    // What a hears is thrown away, but its queue still has to be drained: a link refuses to send
    // until its Connected event has been taken out.
    Heard heard, ignored;
    for (std::uint32_t now = 0; now <= untilMs; ++now) {
        // Time moves first, then both ends are drained, and only then is anything sent. At
        // millisecond 0 this order lets a take its Connected event before packet 0 goes out.
        network.a().service(now);
        network.b().service(now);
        drain(network.a(), ignored);
        drain(network.b(), heard);
        // Sending stops at `count` while the clock runs on to `untilMs`, which must leave the last
        // packets time to arrive.
        if (now < count) {
            sendNumbered(network.a(), net::Channel::Reliable, now);
            sendNumbered(network.a(), net::Channel::Unreliable, now);
        }
        // Drained again so that anything the sending made ready at once is heard in the same
        // millisecond.
        drain(network.a(), ignored);
        drain(network.b(), heard);
    }
    return heard;
}

// The numbers 0 to count - 1 in order: what a channel that loses and swaps nothing delivers.
std::vector<std::uint32_t> upTo(std::uint32_t count) {
    std::vector<std::uint32_t> v(count);
    for (std::uint32_t i = 0; i < count; ++i) v[i] = i;
    return v;
}

TEST(SimNetwork, PacketsArriveAfterTheirDelayOnBothChannels) {
    // The first conditions rule the way from a to b, the second the way back.
    net::SimNetwork network(1, {.delayMs = 50}, {.delayMs = 30});
    Heard atA, atB;
    network.a().service(0);
    network.b().service(0);
    // Polling the Connected events comes before the sends below, which would otherwise be refused.
    drain(network.a(), atA);
    drain(network.b(), atB);
    EXPECT_EQ(atA.events, std::vector<Type>{Type::Connected});
    ASSERT_TRUE(sendNumbered(network.a(), net::Channel::Reliable, 7));
    ASSERT_TRUE(sendNumbered(network.a(), net::Channel::Unreliable, 8));
    // Sent at 0 with a delay of 50: nothing may show at 49, everything at 50.
    network.b().service(49);
    drain(network.b(), atB);
    EXPECT_TRUE(atB.reliable.empty() && atB.unreliable.empty());
    network.b().service(50);
    drain(network.b(), atB);
    EXPECT_EQ(atB.reliable, std::vector<std::uint32_t>{7});
    EXPECT_EQ(atB.unreliable, std::vector<std::uint32_t>{8});
    // The round trip is the sum of both ways, 50 + 30.
    EXPECT_EQ(network.a().pingMs(), 80u);
    EXPECT_EQ(network.b().counters().packetsReceived, 2u);
    // Every ping encodes to the same size whatever its numbers, so an empty one can be measured in
    // place of the two that were sent.
    EXPECT_EQ(network.a().counters().bytesSent, 2 * packetOf(net::Ping{}).size());
    // Too long a packet never leaves.
    EXPECT_FALSE(network.a().send(net::Channel::Reliable, Bytes(net::kMaxPacket + 1)));
    // The refused packet is counted on the sender's side.
    EXPECT_EQ(network.a().counters().oversize, 1u);
}

TEST(SimNetwork, TheReliableChannelStaysWholeAndInOrderWhateverTheUnreliableOneSuffers) {
    // Both directions get the same conditions. About 30 percent loss leaves some 350 of 500
    // numbers, and the bounds of 250 and 450 below leave wide room around that.
    const net::SimConditions harsh{
        .delayMs = 40, .jitterMs = 40, .loss = 0.3, .duplicate = 0.3, .reorder = 0.3};
    net::SimNetwork network(7, harsh, harsh);
    // The last packet leaves at 499, so there are 500 ms more for late ones.
    const Heard heard = runTraffic(network, 500, 1000);
    EXPECT_EQ(heard.reliable, upTo(500));
    // The unreliable channel lost some, doubled some and mixed the order of some.
    std::vector<std::uint32_t> sorted = heard.unreliable;
    // std::unique only joins equal neighbours, so the numbers are sorted first. This is done on a
    // copy, because the order of arrival is itself checked below.
    std::sort(sorted.begin(), sorted.end());
    const auto distinct = std::size_t(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
    EXPECT_LT(distinct, 450u);
    EXPECT_GT(distinct, 250u);
    // More packets heard than different numbers means that some came twice.
    EXPECT_LT(distinct, heard.unreliable.size());
    EXPECT_FALSE(std::is_sorted(heard.unreliable.begin(), heard.unreliable.end()));

    // Total loss is the extreme case: nothing gets through on the unreliable channel, while all
    // 100 still arrive on the reliable one.
    net::SimNetwork lossy(7, {.loss = 1.0}, {});
    const Heard throughLoss = runTraffic(lossy, 100, 200);
    EXPECT_TRUE(throughLoss.unreliable.empty());
    EXPECT_EQ(throughLoss.reliable, upTo(100));
}

TEST(SimNetwork, TheSameSeedPlaysTheSameNetworkAgain) {
    const net::SimConditions c{.delayMs = 20, .jitterMs = 30, .loss = 0.1, .duplicate = 0.1, .reorder = 0.2};
    // Only the unreliable channel is compared. The reliable one delivers 0 to 299 in order for any
    // seed and would tell nothing about the random choices.
    auto run = [&](std::uint64_t seed) {
        net::SimNetwork network(seed, c, c);
        return runTraffic(network, 300, 600).unreliable;
    };
    EXPECT_EQ(run(99), run(99));
    EXPECT_NE(run(99), run(100));
}

TEST(SimNetwork, LeavingIsHeardAfterTheDelayAndACutCableSaysNothing) {
    net::SimNetwork network(3, {.delayMs = 25}, {.delayMs = 25});
    Heard atA, atB;
    // Without these drains neither end is connected yet, and the first send would be refused.
    drain(network.a(), atA);
    drain(network.b(), atB);
    // Sent just before leaving, to show that the departure does not overtake it.
    sendNumbered(network.a(), net::Channel::Reliable, 1);
    network.a().disconnect();
    drain(network.a(), atA);
    // The one who leaves knows at once; the other end hears of it only after the 25 ms delay.
    EXPECT_EQ(atA.events.back(), Type::Disconnected);
    // After leaving, the link takes no more packets.
    EXPECT_FALSE(sendNumbered(network.a(), net::Channel::Reliable, 2));
    network.b().service(24);
    drain(network.b(), atB);
    // At 24 ms the news is still on its way, so b must still count itself connected.
    EXPECT_TRUE(network.b().connected());
    network.b().service(25);
    drain(network.b(), atB);
    EXPECT_EQ(atB.reliable, std::vector<std::uint32_t>{1});  // what was sent before still arrives
    EXPECT_EQ(atB.events.back(), Type::Disconnected);

    net::SimNetwork cut(3, {.delayMs = 5}, {.delayMs = 5});
    sendNumbered(cut.a(), net::Channel::Reliable, 1);  // not connected yet: refused
    // Both ends are drained into the same record, which is why exactly two Connected events are
    // expected at the end.
    Heard c;
    drain(cut.a(), c);
    drain(cut.b(), c);
    sendNumbered(cut.a(), net::Channel::Reliable, 2);
    // Packet 2 is already under way with 5 ms to go and is lost with the cable, as is packet 3,
    // which is sent afterwards.
    cut.sever();
    sendNumbered(cut.a(), net::Channel::Reliable, 3);
    // Far beyond the delay, so a packet or a departure that was merely late would have shown by
    // now.
    cut.b().service(1000);
    drain(cut.b(), c);
    EXPECT_TRUE(c.reliable.empty());
    EXPECT_EQ(c.events, (std::vector<Type>{Type::Connected, Type::Connected}));
}

// ---- the UDP link over loopback --------------------------------------------------------------

std::uint32_t elapsedMs() {
    // Fixed at the first call and shared by all tests here, so every link sees one clock that
    // never steps back.
    static const auto start = std::chrono::steady_clock::now();
    return std::uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

// Services and drains every link until `done` holds or `limitMs` pass; whether it held.
bool pumpUntil(std::vector<std::pair<net::Link*, Heard*>> links, const std::function<bool()>& done,
               std::uint32_t limitMs = 5000) {
    // Wall-clock limit: these links use real sockets, so the tests wait for a result and do not
    // count steps.
    const std::uint32_t until = elapsedMs() + limitMs;
    while (elapsedMs() < until) {
        // The links and records are only borrowed and must outlive the call.
        for (auto [link, heard] : links) {
            link->service(elapsedMs());
            drain(*link, *heard);
        }
        // Asked after every link has been serviced and drained. Callers also act in here: a pair
        // sends its Hello from it and a bare client services itself, so it has to run on every
        // round.
        if (done()) return true;
        // Gives the system time to deliver the packets and keeps the loop from spinning at full
        // load.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool saw(const Heard& h, Type t) { return std::find(h.events.begin(), h.events.end(), t) != h.events.end(); }

// The Hello a joiner opens with, bringing `code`.
Bytes helloOf(std::string_view code = {}, const char* name = "joiner") {
    // The 1 is an arbitrary seed, as the link tests do not look at it.
    net::Hello hello{net::localVersions(), 1, net::PlayerName::from(name), {}};
    // `code` must be one that parseJoinCode accepts, since the result is used without a check. An
    // empty one leaves the Hello without a code.
    if (!code.empty()) hello.code = *net::parseJoinCode(code);
    return packetOf(hello);
}

// A host and one joiner, connected over loopback: the joiner's Hello made it the host's peer.
struct LoopbackPair {
    explicit LoopbackPair(net::LinkTimeouts timeouts = {}) {
        // Port 0 lets the system choose a free port, so tests do not collide over a fixed one;
        // localPort() tells the joiner which it was.
        host = net::EnetLink::host(0, timeouts);
        EXPECT_TRUE(host);
        // A constructor cannot use ASSERT, which returns a value-less failure only from ordinary
        // void functions. It stops here with `connected` still false, and each test asserts on
        // that flag.
        if (!host) return;
        joiner = net::EnetLink::join("127.0.0.1", host->localPort(), timeouts);
        EXPECT_TRUE(joiner);
        // The Hello can only go out once the joiner is connected, so it is sent from inside the
        // wait, and tried again until the link takes it. The pair is ready when the Hello has also
        // reached the host.
        connected = pumpUntil({{host.get(), &atHost}, {joiner.get(), &atJoiner}}, [&] {
            if (joiner->connected() && !helloSent)
                helloSent = joiner->send(net::Channel::Reliable, helloOf());
            return host->connected() && !atHost.raw.empty();
        });
        // Drops the Hello, so that tests counting raw packets see only their own. The events are
        // kept, with Connected still at the front.
        atHost.raw.clear();
    }
    // Keeps the wait above from sending a second Hello.
    bool helloSent = false;
    std::unique_ptr<net::EnetLink> host, joiner;
    Heard atHost, atJoiner;
    bool connected = false;
};

TEST(EnetLink, APairExchangesOnBothChannelsAndAThirdJoinerHearsBusy) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.connected);
    EXPECT_EQ(pair.atHost.events.front(), Type::Connected);
    EXPECT_EQ(pair.atJoiner.events.front(), Type::Connected);
    // The two directions use separate number ranges, 0 to 19 and 100 to 119, so a packet that
    // turned up at the wrong end would be noticed.
    for (std::uint32_t n = 0; n < 20; ++n) {
        ASSERT_TRUE(sendNumbered(*pair.joiner, net::Channel::Reliable, n));
        ASSERT_TRUE(sendNumbered(*pair.host, net::Channel::Unreliable, 100 + n));
    }
    ASSERT_TRUE(pumpUntil({{pair.host.get(), &pair.atHost}, {pair.joiner.get(), &pair.atJoiner}}, [&] {
        return pair.atHost.reliable.size() == 20 && pair.atJoiner.unreliable.size() == 20;
    }));
    EXPECT_EQ(pair.atHost.reliable, upTo(20));
    EXPECT_EQ(pair.atJoiner.unreliable.front(), 100u);

    auto third = net::EnetLink::join("localhost", pair.host->localPort());  // by name, looked up aside
    ASSERT_TRUE(third);
    Heard atThird;
    // All three links are pumped together: the host has to be serviced to answer the third joiner,
    // and the first pair must stay alive meanwhile.
    ASSERT_TRUE(pumpUntil(
        {{pair.host.get(), &pair.atHost}, {pair.joiner.get(), &pair.atJoiner}, {third.get(), &atThird}},
        [&] { return saw(atThird, Type::Disconnected); }));
    EXPECT_TRUE(saw(pair.atHost, Type::RefusedJoiner));
    EXPECT_EQ(pair.host->counters().refused, 1u);
    // The refusal must arrive before the disconnect, or the third joiner would not know why it was
    // turned away.
    ASSERT_FALSE(atThird.raw.empty());
    const auto refuse = net::decode(atThird.raw.front());
    ASSERT_TRUE(refuse && std::holds_alternative<net::Refuse>(*refuse));
    EXPECT_EQ(std::get<net::Refuse>(*refuse).reason, net::RefuseReason::Busy);
    // The answer carries the host's versions along with the reason.
    EXPECT_EQ(std::get<net::Refuse>(*refuse).versions, net::localVersions());

    // The first pair plays on.
    EXPECT_TRUE(pair.joiner->connected());
    // The host has already heard 0 to 19, so back() in the wait below is valid from the first call
    // and reads 19 until 99 arrives.
    sendNumbered(*pair.joiner, net::Channel::Reliable, 99);
    EXPECT_TRUE(pumpUntil({{pair.host.get(), &pair.atHost}, {pair.joiner.get(), &pair.atJoiner}},
                          [&] { return pair.atHost.reliable.back() == 99; }));
}

// A bare ENet client, for what the game's own link never sends.
struct RawClient {
    RawClient(std::uint16_t port) {
        // No address makes this a client that accepts no one: one peer, two channels and no
        // bandwidth limits.
        host = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress to{};
        enet_address_set_host_ip(&to, "127.0.0.1");
        to.port = port;
        // This only starts the handshake. `connected` turns true later, when service() sees the
        // connect event.
        peer = enet_host_connect(host, &to, 2, 0);
    }
    // Destroying the host also frees its peers, so `peer` must not be released separately or used
    // afterwards.
    ~RawClient() { enet_host_destroy(host); }
    void service() {
        ENetEvent e;
        // A timeout of 0 never waits; the loop runs until no event is left.
        while (enet_host_service(host, &e, 0) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            // ENet hands a received packet over to the receiver, so it has to be destroyed here
            // even though its content is not needed.
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        }
    }
    void send(const Bytes& bytes) {
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        // Sends at once, without waiting for the next service call.
        enet_host_flush(host);
    }
    // Connects to `host` and says Hello, servicing both until both say they are connected.
    bool connectTo(net::EnetLink& host, Heard& atHost) {
        // Keeps the Hello to one. The host names itself connected only after that Hello, so both
        // conditions are needed at the end of the wait.
        bool said = false;
        return pumpUntil({{&host, &atHost}}, [&] {
            service();
            if (connected && !said) {
                send(helloOf());
                said = true;
            }
            return host.connected() && connected;
        });
    }
    // Vanishes without a word, as a machine that lost its network.
    void vanish() { enet_peer_reset(peer); }
    // ENet creates both. The peer lives inside the host and ends with it.
    ENetHost* host;
    ENetPeer* peer;
    bool connected = false;
};

TEST(EnetLink, BadPacketsAreDroppedAndCounted) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.connected);
    // The sending link judges only the length, so a right magic followed by nonsense gets through
    // and is left for the host to refuse.
    ASSERT_TRUE(pair.joiner->send(net::Channel::Reliable, Bytes{'R', 'N', 'P', 'N', 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(pair.joiner->send(net::Channel::Reliable, Bytes(net::kMaxPacket + 1, 0)));
    EXPECT_EQ(pair.joiner->counters().oversize, 1u);
    sendNumbered(*pair.joiner, net::Channel::Reliable, 5);  // in order behind the bad one
    ASSERT_TRUE(pumpUntil({{pair.host.get(), &pair.atHost}, {pair.joiner.get(), &pair.atJoiner}},
                          [&] { return !pair.atHost.reliable.empty(); }));
    // The oversized packet never left the joiner, so the host has just one bad packet to count.
    EXPECT_EQ(pair.host->counters().malformed, 1u);
    EXPECT_EQ(pair.atHost.raw.size(), 1u);  // only the good one reached the session

    // Datagrams that are no ENet at all, from a machine with no connection, reach nobody.
    std::uint32_t noise = 12345;
    for (int n = 0; n < 200; ++n) {
        // Lengths from 1 to 64 bytes.
        Bytes junk(std::size_t(1 + n % 64));
        // A linear congruential generator with a fixed start, so every run sends the same bytes.
        // The top byte is taken because the low bits of such a generator repeat in short cycles.
        for (auto& b : junk) b = std::uint8_t((noise = noise * 1103515245u + 12345u) >> 24);
        sendDatagram(pair.host->localPort(), junk);
    }
    // Another ping that arrives after the noise proves that the connection is still working, not
    // merely marked as connected.
    sendNumbered(*pair.joiner, net::Channel::Reliable, 6);
    ASSERT_TRUE(pumpUntil({{pair.host.get(), &pair.atHost}, {pair.joiner.get(), &pair.atJoiner}},
                          [&] { return pair.atHost.reliable.size() == 2; }));
    // Pings 5 and 6, and nothing made from the noise.
    EXPECT_EQ(pair.atHost.raw.size(), 2u);
    EXPECT_TRUE(pair.host->connected());
}

TEST(EnetLink, AnOversizedPacketFromThePeerIsDropped) {
    auto host = net::EnetLink::host(0);
    ASSERT_TRUE(host);
    // The game's own link refuses to send a packet this long, so a bare client has to do it.
    RawClient peer(host->localPort());
    Heard atHost;
    ASSERT_TRUE(peer.connectTo(*host, atHost));
    atHost.raw.clear();  // its Hello
    peer.send(Bytes(net::kMaxPacket + 1, 0));
    // The reliable channel keeps the order, so once this ping is heard the oversized packet before
    // it has already been dealt with.
    peer.send(packetOf(net::Ping{1, 3}));
    ASSERT_TRUE(pumpUntil({{host.get(), &atHost}}, [&] {
        // The bare client is no net::Link and is not in the list, so it has to be serviced from
        // inside the wait.
        peer.service();
        return !atHost.reliable.empty();
    }));
    EXPECT_EQ(host->counters().oversize, 1u);
    EXPECT_EQ(atHost.raw.size(), 1u);
}

TEST(EnetLink, DeparturesAreSeenPolitelyAtOnceAndSilentlyWithinTheTimeout) {
    // Short limits keep the test quick. A polite departure gets half the silence limit, 300 ms, so
    // it cannot be mistaken for a timeout; a silent one gets four times the limit, 2400 ms.
    const net::LinkTimeouts quick{.connectMs = 500, .silenceMs = 600};
    {
        LoopbackPair pair(quick);
        ASSERT_TRUE(pair.connected);
        pair.joiner->disconnect();
        EXPECT_TRUE(pumpUntil(
            {{pair.host.get(), &pair.atHost}, {pair.joiner.get(), &pair.atJoiner}},
            [&] { return saw(pair.atHost, Type::Disconnected) && saw(pair.atJoiner, Type::Disconnected); },
            quick.silenceMs / 2));
        EXPECT_FALSE(pair.host->connected());
    }
    {
        auto host = net::EnetLink::host(0, quick);
        ASSERT_TRUE(host);
        RawClient peer(host->localPort());
        Heard atHost;
        ASSERT_TRUE(peer.connectTo(*host, atHost));
        // Nothing is sent, so silence is the host's only sign that the peer is gone.
        peer.vanish();
        EXPECT_TRUE(pumpUntil(
            {{host.get(), &atHost}}, [&] { return saw(atHost, Type::Disconnected); }, quick.silenceMs * 4));
        // The host takes the next joiner.
        auto next = net::EnetLink::join("127.0.0.1", host->localPort(), quick);
        // This joiner sends no Hello, so only its own end is asked whether it is connected.
        Heard atNext;
        EXPECT_TRUE(
            pumpUntil({{host.get(), &atHost}, {next.get(), &atNext}}, [&] { return next->connected(); }));
    }
}

TEST(EnetLink, AJoinThatFindsNoHostEndsAfterItsTimeout) {
    const net::LinkTimeouts quick{.connectMs = 300, .silenceMs = 600};
    // A port of this machine nobody listens on: taken and let go.
    std::uint16_t port;
    {
        // The probe lives only to the end of this block. Its port is closed with it, while the
        // number is kept.
        auto probe = net::EnetLink::host(0);
        ASSERT_TRUE(probe);
        port = probe->localPort();
    }
    // One address that answers nothing and one name that cannot be resolved, as .invalid is
    // reserved for that. Both must end in the same way.
    for (const char* address : {"127.0.0.1", "no-such-host.invalid"}) {
        SCOPED_TRACE(address);
        auto joiner = net::EnetLink::join(address, port, quick);
        // join gives a link even for a hopeless address; the failure comes later as a Disconnected
        // event, not as a null result.
        ASSERT_TRUE(joiner);
        Heard heard;
        EXPECT_TRUE(pumpUntil(
            {{joiner.get(), &heard}}, [&] { return saw(heard, Type::Disconnected); }, quick.connectMs * 10));
        EXPECT_FALSE(saw(heard, Type::Connected));
        EXPECT_FALSE(joiner->send(net::Channel::Reliable, packetOf(net::Ping{})));
    }
    // A port already held cannot be hosted on twice.
    auto first = net::EnetLink::host(0);
    ASSERT_TRUE(first);
    // A host that cannot have its port is null.
    EXPECT_FALSE(net::EnetLink::host(first->localPort()));
}

// ---- local network discovery ----------------------------------------------------------------

void pollUntil(net::HostListener& listener, std::uint32_t nowMs, std::size_t hosts) {
    // Gives up after 200 rounds of about a millisecond, so the caller must check the number of
    // hosts itself. The time passed in stays fixed, and waiting here does not make listed hosts
    // older.
    for (int i = 0; i < 200 && listener.hosts().size() < hosts; ++i) {
        listener.poll(nowMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(Discovery, AListenerHearsHostsOnLoopbackAndForgetsSilentOnes) {
    // Port 0 again takes a free port, which the sender is then given.
    net::HostListener listener(0);
    ASSERT_TRUE(listener.ready());
    const net::Beacon beacon{net::PlayerName::from("ホスト"), net::VersionText::from("1.52"), 7360};
    net::BeaconSender sender(beacon, "127.0.0.1", listener.port());
    ASSERT_TRUE(sender.ready());
    // The first tick sends at once. 10500 is only 500 ms later and sends nothing, while 11000 is a
    // full second later and sends again.
    sender.tick(10000);
    sender.tick(10500);  // too soon for another
    EXPECT_EQ(sender.sent(), 1u);
    sender.tick(11000);
    EXPECT_EQ(sender.sent(), 2u);
    pollUntil(listener, 11000, 1);
    ASSERT_EQ(listener.hosts().size(), 1u);  // heard twice, listed once
    const net::HeardHost& heard = listener.hosts()[0];
    EXPECT_STREQ(heard.address.data(), "127.0.0.1");
    EXPECT_EQ(heard.port, 7360);
    EXPECT_EQ(heard.name, beacon.name);
    EXPECT_EQ(heard.version, beacon.version);

    // Garbage is counted, never listed.
    sendDatagram(listener.port(), {'R', 'N', 'P', 'B', 1, 0, 0});
    // An empty beacon has neither name nor version, so such a sender is not ready from the start.
    EXPECT_FALSE(net::BeaconSender({}, "127.0.0.1", listener.port()).ready());  // no beacon to send
    for (int i = 0; i < 200 && listener.dropped() == 0; ++i) listener.poll(11000);
    EXPECT_EQ(listener.dropped(), 1u);

    // All polls so far used 11000, so that is when the host was last heard. One millisecond short
    // of the limit keeps it, and reaching the limit removes it.
    listener.poll(11000 + net::kHostForgetMs - 1);
    EXPECT_EQ(listener.hosts().size(), 1u);
    listener.poll(11000 + net::kHostForgetMs);
    EXPECT_TRUE(listener.hosts().empty());
}

// A flood of beacons of new hosts, from the real game's own machine and from forty others (more
// than the list holds), again each second while the real game answers: the real game keeps its
// place at the top, no machine takes more than its share, and once the flood is silent the list
// is the real game's again.
TEST(Discovery, AFloodOfNewHostsNeverPushesOutAListedOne) {
    net::HostListener listener(0);
    ASSERT_TRUE(listener.ready());
    const net::Beacon real{net::PlayerName::from("ほんもの"), net::localVersions().program, 7360};
    // The real game is listed before the flood starts, which is what the test is about: a place
    // once held is not lost.
    ASSERT_TRUE(sendBeaconFrom(1, real, listener.port()));
    pollUntil(listener, 0, 1);
    ASSERT_EQ(listener.hosts().size(), 1u);
    for (std::uint32_t nowMs = 0; nowMs <= 3000; nowMs += 1000) {
        // Machine 1 is also the real game's machine, so some of the flood comes from the very
        // address that has to keep its entry.
        for (int machine = 1; machine <= 41; ++machine) {
            // A host is told apart by its address and port, so six ports make six hosts on each
            // machine, 246 in all.
            for (std::uint16_t port = 1; port <= 6; ++port)
                ASSERT_TRUE(
                    sendBeaconFrom(machine,
                                   {net::PlayerName::from("にせもの"), net::VersionText::from("9.99"), port},
                                   listener.port()));
            // Polled after each machine, so only a few datagrams wait at a time. UDP silently
            // loses what its buffer cannot hold, and the count of dropped beacons below has to be
            // exact.
            listener.poll(nowMs);
        }
        ASSERT_TRUE(sendBeaconFrom(1, real, listener.port()));
        listener.poll(nowMs);
        ASSERT_EQ(listener.hosts().size(), net::kMaxHeardHosts);
        EXPECT_EQ(listener.hosts()[0].name, real.name);
        EXPECT_EQ(listener.hosts()[0].port, real.port);
        // For every listed host, counts the entries that share its address, so a machine over its
        // share is found wherever it stands in the list.
        for (const net::HeardHost& h : listener.hosts())
            EXPECT_LE(std::count_if(listener.hosts().begin(), listener.hosts().end(),
                                    [&](const net::HeardHost& o) { return o.address == h.address; }),
                      net::kMaxHostsPerAddress);
    }
    // Each second, every beacon of a host not listed was dropped.
    EXPECT_EQ(listener.dropped(), 4 * (41 * 6 - (net::kMaxHeardHosts - 1)));
    // The flood was last heard at 3000, so at 7000 it has been silent for 4000 ms, and
    // kHostForgetMs must not be longer than that. The real game is heard every second and stays.
    for (std::uint32_t nowMs = 4000; nowMs <= 7000; nowMs += 1000) {
        ASSERT_TRUE(sendBeaconFrom(1, real, listener.port()));
        listener.poll(nowMs);
    }
    ASSERT_EQ(listener.hosts().size(), 1u);
    EXPECT_EQ(listener.hosts()[0].name, real.name);
}

TEST(Discovery, OnlyAVersionThatReadsAsOneIsShownAndOnlyOursCanBeJoined) {
    // One to four groups of digits with single dots between them. A group of five digits passes
    // and one of six does not, and nothing may stand before or after, not even a space or a
    // control character.
    const std::pair<const char*, bool> cases[] = {
        {"1.52", true},    {"1", true},          {"10.2.3.4", true},
        {"12345.0", true}, {"1.2.3.4.5", false}, {"123456", false},
        {"", false},       {"1.", false},        {".1", false},
        {"1..2", false},   {"1.52 ", false},     {"v1.52", false},
        {"1.52-x", false}, {"9.99\x1b", false},  {"evil.example.in:7462", false},
    };
    for (const auto& [text, version] : cases) EXPECT_EQ(net::isVersionText(text), version) << text;
    EXPECT_TRUE(net::isVersionText(net::localVersions().program.view()));
    net::HeardHost host;
    host.version = net::localVersions().program;
    EXPECT_TRUE(net::joinable(host));
    // A proper version text, so it is refused only because it is not ours.
    host.version = net::VersionText::from("0.1");
    EXPECT_FALSE(net::joinable(host));
}

TEST(Discovery, LocalAddressesAreDottedAndLeaveOutLoopback) {
    // A machine with no network besides loopback may give an empty list, and then nothing is
    // checked.
    for (const std::string& a : net::localAddresses()) {
        // Searching backwards from position 0 can only match at the very start, so this asks
        // whether the address begins with "127.".
        EXPECT_NE(a.rfind("127.", 0), 0u) << a;
        EXPECT_EQ(std::count(a.begin(), a.end(), '.'), 3) << a;
    }
}

// ---- the router's port ----------------------------------------------------------------------

TEST(PortMapping, WithoutARouterTheAnswerComesInBoundedTime) {
    net::PortMapping mapping;
    EXPECT_EQ(mapping.state(), net::MappingState::Idle);
    mapping.start(7360, 300);
    EXPECT_EQ(mapping.state(), net::MappingState::Asking);  // the caller never waits
    // A limit far above the search time, so a search that never ends fails the test and does not
    // hang it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (mapping.state() == net::MappingState::Asking && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const net::MappingState state = mapping.state();
    // A real router on the network gives some other state and makes the test meaningless there.
    // Asking is left out of the skip, so that a search still running after 30 seconds fails below.
    if (state != net::MappingState::NoRouter && state != net::MappingState::Asking)
        GTEST_SKIP() << "a device answered the search on this network";
    EXPECT_EQ(state, net::MappingState::NoRouter);
    // Without a mapping the public address is an empty text.
    EXPECT_EQ(mapping.publicAddress()[0], '\0');
    mapping.stop();
    EXPECT_EQ(mapping.state(), net::MappingState::Idle);
    EXPECT_TRUE(net::waitForPortMappings(5000));
}

}  // namespace
