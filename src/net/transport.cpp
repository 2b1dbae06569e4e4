#include "net/transport.h"

#include <enet/enet.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace net {

namespace {

// Bounds on what ENet keeps for a link: the session's peer plus joiners on their way in or being
// turned away (each for LinkTimeouts::helloMs at most), and no packet or backlog anywhere near
// ENet's own defaults of 32 MiB.
constexpr std::size_t kPeerSlots = 16;
constexpr std::size_t kEnetPacketLimit = 4096;
constexpr std::size_t kEnetWaitingLimit = 64 * 1024;
constexpr int kEventBacklog = 4;
// What a link reads in one frame at most: datagrams ENet cannot read, and rounds of ENet's own
// reading (up to 256 datagrams each). Far above any game's traffic; a bound all the same, so that
// no flood holds a frame for long.
constexpr int kUnreadablePerFrame = 4096;
constexpr int kReadRoundsPerFrame = 64;
// Wrong join codes a host hears in a second before it judges no more codes that second: a
// stranger guessing needs days, not minutes, to find a code among the 3.2 million.
constexpr int kWrongCodesPerSecond = 10;

void startEnet() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (enet_initialize() == 0) std::atexit(enet_deinitialize);
    });
}

// A host name being looked up on its own thread, so that a slow name server never holds a frame.
// The thread owns a share of this and may outlive the link that started it.
struct Lookup {
    std::atomic<int> result{0};  // 0 looking, 1 found, -1 not found
    ENetAddress address{};
};

ENetPacketFlag flagsOf(Channel channel) {
    return channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : ENetPacketFlag(0);
}

}  // namespace

struct EnetLink::Impl {
    enum class State { LookingUp, Connecting, Listening, Connected, Leaving, Closed };

    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;  // the session's peer, once there is one
    bool isHost = false;
    State state = State::Closed;
    LinkTimeouts timeouts;
    std::shared_ptr<Lookup> lookup;
    std::uint16_t port = 0;
    bool clockStarted = false;
    std::uint32_t startMs = 0;
    LinkCounters* counters = nullptr;
    // Events the link makes itself (a join that failed), given before ENet's.
    std::array<LinkEvent::Type, kEventBacklog> made{};
    int madeCount = 0;
    // What is left of this frame's reading (service() starts a frame).
    int unreadableLeft = kUnreadablePerFrame, roundsLeft = kReadRoundsPerFrame;
    std::uint32_t nowMs = 0;
    // A host's code that a joiner must bring (none: any may play).
    JoinCode code;
    // What a host knows of each of ENet's peer slots other than the session's peer's: since when a
    // joiner is there (handshaking, or connected without its Hello yet), and whether it was turned
    // away. Either way it is let go helloMs after that.
    struct Slot {
        bool watched = false;
        bool refused = false;
        enet_uint32 connectId = 0;
        std::uint32_t sinceMs = 0;
    };
    std::array<Slot, kPeerSlots> slots{};
    // Wrong codes heard in the second from wrongSinceMs.
    std::uint32_t wrongSinceMs = 0;
    int wrongCodes = 0;
    // The Hello of the joiner just taken as the session's peer, handed on right after Connected.
    LinkEvent admittedHello;
    bool helloWaiting = false;

    ~Impl() {
        if (peer) enet_peer_disconnect_now(peer, 0);
        if (host) enet_host_destroy(host);
    }

    void announce(LinkEvent::Type type) {
        if (madeCount < kEventBacklog) made[madeCount++] = type;
    }

    // ENet stops reading the socket at an empty datagram as at an empty socket, and fails at one
    // longer than it reads: a few of those each frame would leave the socket to fill up, and the
    // peer's packets to be lost. They are read and dropped here. True when a datagram ENet can
    // read waits at the head of the socket (and the frame may read on).
    bool readableWaits() {
        while (unreadableLeft > 0) {
            std::uint8_t byte = 0;
            const ssize_t length = ::recv(host->socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT | MSG_TRUNC);
            if (length < 0) return false;  // nothing waits
            if (length > 0 && length <= ENET_PROTOCOL_MAXIMUM_MTU) return roundsLeft-- > 0;
            ::recv(host->socket, &byte, 1, MSG_DONTWAIT);
            unreadableLeft -= 1;
            counters->unreadable += 1;
        }
        return false;
    }

    // A join that cannot go on: the session hears Disconnected.
    void giveUp() {
        if (peer) enet_peer_reset(peer);
        peer = nullptr;
        state = State::Closed;
        announce(LinkEvent::Type::Disconnected);
    }

    void startConnect(const ENetAddress& address) {
        peer = enet_host_connect(host, &address, kChannelCount, 0);
        if (!peer) return giveUp();
        enet_peer_timeout(peer, 0, timeouts.connectMs, timeouts.connectMs);
        state = State::Connecting;
    }

    Slot& slotOf(ENetPeer* other) {
        Slot& slot = slots[std::size_t(other - host->peers)];
        if (!slot.watched || slot.connectId != other->connectID)
            slot = {true, false, other->connectID, nowMs};
        return slot;
    }

    // A joiner the host will not play with is told why and let go.
    void refuse(ENetPeer* other, RefuseReason reason) {
        std::array<std::uint8_t, kMaxPacket> bytes;
        const std::size_t size = encode(Refuse{localVersions(), reason}, bytes);
        if (ENetPacket* packet = enet_packet_create(bytes.data(), size, ENET_PACKET_FLAG_RELIABLE))
            if (enet_peer_send(other, 0, packet) != 0) enet_packet_destroy(packet);
        enet_peer_disconnect_later(other, 0);
        Slot& slot = slotOf(other);
        slot.refused = true;
        slot.sinceMs = nowMs;  // a while yet to hear why
        counters->refused += 1;
    }

    void letGo(ENetPeer* other) {
        slots[std::size_t(other - host->peers)].watched = false;
        enet_peer_disconnect_now(other, 0);
        counters->letGo += 1;
    }

    // A host lets go of every joiner that did not bring its Hello (or hear its refusal) in time,
    // half-open handshakes included, and keeps a slot free for the friend whatever crowds in.
    void watchSlots() {
        std::size_t used = 0;
        ENetPeer* oldest = nullptr;
        std::uint32_t oldestAge = 0;
        for (std::size_t i = 0; i < host->peerCount; ++i) {
            ENetPeer* other = &host->peers[i];
            if (other->state == ENET_PEER_STATE_DISCONNECTED || other->state == ENET_PEER_STATE_ZOMBIE) {
                slots[i].watched = false;
                continue;
            }
            if (other == peer) {
                used += 1;
                continue;
            }
            const std::uint32_t age = nowMs - slotOf(other).sinceMs;
            if (age >= timeouts.helloMs) {
                letGo(other);
                continue;
            }
            used += 1;
            if (oldest == nullptr || age >= oldestAge) oldest = other, oldestAge = age;
        }
        if (used >= host->peerCount && oldest != nullptr) letGo(oldest);
    }

    // A host's joiner that is not yet the session's peer sent `e`: its Hello, if acceptable, makes it
    // the peer (Connected is heard, then the Hello); anything else is refused or dropped.
    bool admit(const ENetEvent& e, LinkEvent& out) {
        const std::span<const std::uint8_t> bytes(e.packet->data, e.packet->dataLength);
        const std::optional<Message> message = bytes.size() <= kMaxPacket ? decode(bytes) : std::nullopt;
        const Hello* hello = message ? std::get_if<Hello>(&*message) : nullptr;
        std::optional<RefuseReason> refusal;
        if (hello != nullptr) {
            if (nowMs - wrongSinceMs >= 1000) wrongSinceMs = nowMs, wrongCodes = 0;
            // Past the second's share of wrong codes, no code is judged: guessing goes no faster.
            refusal = wrongCodes >= kWrongCodesPerSecond && code.size > 0 ? RefuseReason::WrongCode
                                                                          : refusalOf(*hello, code);
            if (refusal == RefuseReason::WrongCode) wrongCodes += 1;
        } else if (const auto versions = bytes.size() <= kMaxPacket ? peekVersions(bytes) : std::nullopt;
                   versions && !(*versions == localVersions())) {
            refusal = RefuseReason::VersionMismatch;  // a Hello of another protocol
        } else {
            counters->malformed += 1;
            letGo(e.peer);
            return false;
        }
        if (refusal) {
            refuse(e.peer, *refusal);
            out.type = LinkEvent::Type::RefusedJoiner;
            return true;
        }
        peer = e.peer;
        slots[std::size_t(peer - host->peers)].watched = false;
        enet_peer_timeout(peer, 0, timeouts.silenceMs, timeouts.silenceMs);
        state = State::Connected;
        // The seat is taken: joiners still on their way are told so.
        for (std::size_t i = 0; i < host->peerCount; ++i) {
            ENetPeer* other = &host->peers[i];
            if (other != peer && other->state == ENET_PEER_STATE_CONNECTED && !slotOf(other).refused)
                refuse(other, RefuseReason::Busy);
        }
        admittedHello.type = LinkEvent::Type::Received;
        admittedHello.channel = Channel::Reliable;
        admittedHello.size = std::uint16_t(bytes.size());
        std::memcpy(admittedHello.bytes.data(), bytes.data(), bytes.size());
        helloWaiting = true;
        counters->packetsReceived += 1;
        counters->bytesReceived += bytes.size();
        out.type = LinkEvent::Type::Connected;
        return true;
    }

    // Turns one ENet event into the link's; false for events the session does not hear of.
    bool translate(const ENetEvent& e, LinkEvent& out) {
        switch (e.type) {
            case ENET_EVENT_TYPE_CONNECT:
                if (isHost) {
                    // A joiner waits for its Hello to be judged; once the seat is taken, it is busy.
                    slotOf(e.peer);
                    if (state == State::Listening) return false;
                    refuse(e.peer, RefuseReason::Busy);
                    out.type = LinkEvent::Type::RefusedJoiner;
                    return true;
                }
                if (e.peer != peer) return false;
                enet_peer_timeout(peer, 0, timeouts.silenceMs, timeouts.silenceMs);
                state = State::Connected;
                out.type = LinkEvent::Type::Connected;
                return true;
            case ENET_EVENT_TYPE_DISCONNECT:
                if (e.peer != peer) {
                    if (isHost) slots[std::size_t(e.peer - host->peers)].watched = false;
                    return false;
                }
                peer = nullptr;
                state = isHost ? State::Listening : State::Closed;
                out.type = LinkEvent::Type::Disconnected;
                return true;
            case ENET_EVENT_TYPE_RECEIVE: {
                const ENetPacket* packet = e.packet;
                const std::span<const std::uint8_t> bytes(packet->data, packet->dataLength);
                if (e.peer == peer && state == State::Leaving) return false;
                if (isHost && e.peer != peer && state == State::Listening && !slotOf(e.peer).refused)
                    return admit(e, out);
                if (e.peer != peer || state != State::Connected) {
                    counters->unknownPeer += 1;
                    return false;
                }
                if (bytes.size() > kMaxPacket) {
                    counters->oversize += 1;
                    return false;
                }
                // A Hello or Refuse of another protocol still goes through: its versions can be named.
                if (!decode(bytes) && !peekVersions(bytes)) {
                    counters->malformed += 1;
                    return false;
                }
                out.type = LinkEvent::Type::Received;
                out.channel = e.channelID == 0 ? Channel::Reliable : Channel::Unreliable;
                out.size = std::uint16_t(bytes.size());
                std::memcpy(out.bytes.data(), bytes.data(), bytes.size());
                counters->packetsReceived += 1;
                counters->bytesReceived += bytes.size();
                return true;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
        return false;
    }
};

namespace {

bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A host name of letters, digits and hyphens in dotted labels, or four numbers 0..255. Text that
// reads as numbers but is not four of them ("10.0.0.zz", "192.168.1") is a mistyped address, not
// a name to look up: no name ends in a number, nor is one all numbers but its last label.
bool wellFormedHost(std::string_view text) {
    std::array<std::string_view, 128> labels;
    std::size_t count = 0;
    for (std::size_t from = 0;;) {
        const std::size_t dot = std::min(text.find('.', from), text.size());
        const std::string_view label = text.substr(from, dot - from);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
            count == labels.size())
            return false;
        for (char c : label)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
                return false;
        labels[count++] = label;
        if (dot == text.size()) break;
        from = dot + 1;
    }
    const auto numeric = std::count_if(labels.begin(), labels.begin() + long(count), allDigits);
    const bool looksNumeric = allDigits(labels[count - 1]) || (count >= 3 && numeric == long(count) - 1);
    if (!looksNumeric) return true;
    if (count != 4 || numeric != 4) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (labels[i].size() > 3 || std::stoi(std::string(labels[i])) > 255) return false;
    return true;
}

}  // namespace

std::optional<JoinAddress> parseJoinAddress(std::string_view text, std::uint16_t defaultPort) {
    JoinAddress to;
    to.port = defaultPort;
    const std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        const std::string_view digits = text.substr(colon + 1);
        unsigned port = 0;
        const auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (digits.empty() || fault != std::errc() || end != digits.data() + digits.size() || port < 1 ||
            port > 65535)
            return std::nullopt;
        to.port = std::uint16_t(port);
        text = text.substr(0, colon);
    }
    if (text.empty() || text.size() >= to.host.size() || !wellFormedHost(text)) return std::nullopt;
    std::memcpy(to.host.data(), text.data(), text.size());
    return to;
}

EnetLink::EnetLink(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { impl_->counters = &counters_; }

EnetLink::~EnetLink() = default;

namespace {

ENetHost* makeHost(const ENetAddress* address) {
    startEnet();
    ENetHost* host = enet_host_create(address, kPeerSlots, kChannelCount, 0, 0);
    if (!host) return nullptr;
    host->maximumPacketSize = kEnetPacketLimit;
    host->maximumWaitingData = kEnetWaitingLimit;
    return host;
}

std::uint16_t boundPort(ENetHost* host) {
    ENetAddress bound{};
    return enet_socket_get_address(host->socket, &bound) == 0 ? bound.port : 0;
}

}  // namespace

std::unique_ptr<EnetLink> EnetLink::host(std::uint16_t port, LinkTimeouts timeouts, const JoinCode& code) {
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    auto impl = std::make_unique<Impl>();
    impl->host = makeHost(&address);
    if (!impl->host) return nullptr;
    impl->isHost = true;
    impl->state = Impl::State::Listening;
    impl->timeouts = timeouts;
    impl->code = code;
    impl->port = boundPort(impl->host);
    return std::unique_ptr<EnetLink>(new EnetLink(std::move(impl)));
}

std::unique_ptr<EnetLink> EnetLink::join(const char* address, std::uint16_t port, LinkTimeouts timeouts) {
    auto impl = std::make_unique<Impl>();
    impl->host = makeHost(nullptr);
    if (!impl->host) return nullptr;
    impl->timeouts = timeouts;
    impl->port = boundPort(impl->host);
    ENetAddress target{};
    target.port = port;
    if (enet_address_set_host_ip(&target, address) == 0) {
        impl->startConnect(target);
    } else {
        impl->state = Impl::State::LookingUp;
        impl->lookup = std::make_shared<Lookup>();
        std::thread([lookup = impl->lookup, name = std::string(address), port] {
            ENetAddress found{};
            found.port = port;
            const bool ok = enet_address_set_host(&found, name.c_str()) == 0;
            lookup->address = found;
            lookup->result.store(ok ? 1 : -1, std::memory_order_release);
        }).detach();
    }
    return std::unique_ptr<EnetLink>(new EnetLink(std::move(impl)));
}

bool EnetLink::send(Channel channel, std::span<const std::uint8_t> packet) {
    if (packet.size() > kMaxPacket) {
        counters_.oversize += 1;
        return false;
    }
    Impl& l = *impl_;
    if (l.state != Impl::State::Connected || !l.peer) return false;
    ENetPacket* p = enet_packet_create(packet.data(), packet.size(), flagsOf(channel));
    if (!p) return false;
    if (enet_peer_send(l.peer, std::uint8_t(channel), p) != 0) {
        enet_packet_destroy(p);
        return false;
    }
    counters_.packetsSent += 1;
    counters_.bytesSent += packet.size();
    return true;
}

bool EnetLink::poll(LinkEvent& event) {
    Impl& l = *impl_;
    if (l.madeCount > 0) {
        event.type = l.made[0];
        event.size = 0;
        for (int i = 1; i < l.madeCount; ++i) l.made[i - 1] = l.made[i];
        l.madeCount -= 1;
        return true;
    }
    if (l.helloWaiting) {
        l.helloWaiting = false;
        event = l.admittedHello;
        return true;
    }
    if (l.state == Impl::State::Closed || l.state == Impl::State::LookingUp) return false;
    ENetEvent e;
    for (;;) {
        if (enet_host_service(l.host, &e, 0) > 0) {
            const bool heard = l.translate(e, event);
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
            if (heard) return true;
            continue;
        }
        // ENet read what it could; the socket is read to its end all the same.
        if (!l.readableWaits()) return false;
    }
}

void EnetLink::service(std::uint32_t nowMs) {
    Impl& l = *impl_;
    l.unreadableLeft = kUnreadablePerFrame;
    l.roundsLeft = kReadRoundsPerFrame;
    l.nowMs = nowMs;
    if (l.isHost) l.watchSlots();
    if (!l.clockStarted) {
        l.clockStarted = true;
        l.startMs = nowMs;
    }
    if (l.state == Impl::State::LookingUp) {
        const int found = l.lookup->result.load(std::memory_order_acquire);
        if (found == 1)
            l.startConnect(l.lookup->address);
        else if (found == -1)
            l.giveUp();
    }
    const bool joining = l.state == Impl::State::LookingUp || l.state == Impl::State::Connecting;
    if (joining && nowMs - l.startMs >= l.timeouts.connectMs) l.giveUp();
    if (l.state != Impl::State::Closed) enet_host_flush(l.host);
}

std::uint32_t EnetLink::pingMs() const { return connected() ? impl_->peer->roundTripTime : 0; }

bool EnetLink::connected() const { return impl_->state == Impl::State::Connected && impl_->peer; }

void EnetLink::disconnect() {
    Impl& l = *impl_;
    switch (l.state) {
        case Impl::State::Connected:
            // Not enet_peer_disconnect: that drops the queue, and with it a goodbye just sent.
            enet_peer_disconnect_later(l.peer, 0);
            l.state = Impl::State::Leaving;
            break;
        case Impl::State::LookingUp:
        case Impl::State::Connecting: l.giveUp(); break;
        case Impl::State::Listening:
        case Impl::State::Leaving:
        case Impl::State::Closed: break;
    }
}

bool EnetLink::leaving() const { return impl_->state == Impl::State::Leaving && impl_->peer; }

std::uint16_t EnetLink::localPort() const { return impl_->port; }

}  // namespace net
