// The link between two machines that a session talks through: packets on a reliable ordered
// channel (handshake, menus, choices) and on an unreliable one (inputs, which repeat themselves),
// with the events of the connection. The real one runs over UDP (EnetLink); a simulated one joins
// two links in one process (SimNetwork).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "net/protocol.h"

namespace net {

enum class Channel : std::uint8_t {
    Reliable = 0,    // arrives once and in order, however late
    Unreliable = 1,  // may be lost; never arrives older than one already given (ENet: sequenced)
};
inline constexpr int kChannelCount = 2;

struct LinkEvent {
    enum class Type : std::uint8_t {
        Connected,      // the peer is there; packets may be sent
        Received,       // a packet of the peer in `bytes`
        Disconnected,   // the peer left, timed out, or could not be reached; the link is done
        RefusedJoiner,  // a host turned a joiner away and told it why (busy, versions, code)
    };
    Type type = Type::Connected;
    Channel channel = Channel::Reliable;
    std::uint16_t size = 0;
    std::array<std::uint8_t, kMaxPacket> bytes{};

    std::span<const std::uint8_t> data() const { return {bytes.data(), size}; }
};

// What a link counted: packets it dropped and why, and the traffic itself.
struct LinkCounters {
    std::uint32_t malformed = 0;    // not one valid message of this protocol
    std::uint32_t oversize = 0;     // longer than kMaxPacket, on sending or receiving
    std::uint32_t unknownPeer = 0;  // from a machine that is not the session's peer (what gets past ENet)
    std::uint32_t unreadable = 0;   // datagrams empty or too long to be ENet's, read and dropped
    std::uint32_t refused = 0;      // joiners turned away (busy, versions, code)
    std::uint32_t letGo = 0;        // joiners dropped for saying nothing in time, or to free a slot
    std::uint32_t packetsSent = 0, packetsReceived = 0;
    std::uint64_t bytesSent = 0, bytesReceived = 0;  // of the game's packets, without headers
};

class Link {
public:
    virtual ~Link() = default;
    // Queues a packet for the peer; false when there is no peer yet, the link is closed or the
    // packet is longer than kMaxPacket (then counted and dropped).
    virtual bool send(Channel channel, std::span<const std::uint8_t> packet) = 0;
    // The next event, if any; never blocks. Call until it returns false, once per frame.
    virtual bool poll(LinkEvent& event) = 0;
    // Sends what is queued and notices time passing (connect timeout, a silent peer).
    virtual void service(std::uint32_t nowMs) = 0;
    // The round trip to the peer as the link measures it; 0 before it knows.
    virtual std::uint32_t pingMs() const = 0;
    virtual bool connected() const = 0;
    // Tells the peer that this side leaves, after what is already queued for it; a Disconnected
    // event follows.
    virtual void disconnect() = 0;
    // True while what was queued before disconnect() is still on its way: keep servicing the link
    // (a while, not for ever) so that a last message such as a goodbye reaches the peer.
    virtual bool leaving() const { return false; }

    const LinkCounters& counters() const { return counters_; }

protected:
    LinkCounters counters_;
};

// Where a joiner goes: a host name or dotted address, and a port.
struct JoinAddress {
    std::array<char, 254> host{};  // zero-terminated
    std::uint16_t port = 0;
};
// Reads "ADDRESS" or "ADDRESS:PORT" as typed or given on the command line (the port 1..65535,
// `defaultPort` without one; the address of letters, digits, dots and hyphens); nothing when it is
// not one.
std::optional<JoinAddress> parseJoinAddress(std::string_view text, std::uint16_t defaultPort);

// How long a real link waits before it gives up on a peer.
struct LinkTimeouts {
    std::uint32_t connectMs = 5000;   // a join that gets no answer
    std::uint32_t silenceMs = 10000;  // a connected peer that stops answering
    std::uint32_t helloMs = 2000;     // a host's joiner that has not brought an acceptable Hello
};

// A link over UDP. A host takes as its peer the first joiner whose Hello it accepts (the same
// versions, the host's code if it has one): it tells any other joiner why not (busy, versions,
// code) and lets go of one that says nothing within helloMs, half-open handshakes included, and
// goes on waiting. A joiner reaches one host by address or name (a name is looked up off the
// frame's thread). Packets that are malformed, oversized or from another machine are dropped and
// counted; memory is bounded.
class EnetLink final : public Link {
public:
    // Listens on `port` of every interface for a joiner that brings `code` (none: any joiner);
    // null when the port cannot be had.
    static std::unique_ptr<EnetLink> host(std::uint16_t port, LinkTimeouts timeouts = {},
                                          const JoinCode& code = {});
    // Starts joining the host at `address` (dotted numbers or a name); null only when no socket can
    // be opened. A name that does not resolve or a host that does not answer ends in Disconnected.
    static std::unique_ptr<EnetLink> join(const char* address, std::uint16_t port,
                                          LinkTimeouts timeouts = {});
    ~EnetLink() override;

    bool send(Channel channel, std::span<const std::uint8_t> packet) override;
    bool poll(LinkEvent& event) override;
    void service(std::uint32_t nowMs) override;
    std::uint32_t pingMs() const override;
    bool connected() const override;
    void disconnect() override;
    bool leaving() const override;
    // The port this link's socket is bound to (a joiner's is chosen by the system).
    std::uint16_t localPort() const;

    struct Impl;

private:
    explicit EnetLink(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace net
