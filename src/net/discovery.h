// Finding games on the local network: a host broadcasts a small beacon about once a second with
// its name, program version and port, and the join page listens and keeps a bounded list of the
// hosts it hears. A host once listed stays, in its place, until it has been silent for a while:
// beacons of new hosts never push it out, however many come. Sockets never block; both sides are
// polled once a frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol.h"

namespace net {

inline constexpr std::uint16_t kDiscoveryPort = 7361;
inline constexpr std::array<std::uint8_t, 4> kBeaconMagic = {'R', 'N', 'P', 'B'};
inline constexpr std::uint8_t kBeaconVersion = 1;
inline constexpr std::size_t kMaxBeacon = 64;
inline constexpr std::uint32_t kBeaconIntervalMs = 1000;
// A host not heard for this long has gone from the list.
inline constexpr std::uint32_t kHostForgetMs = 4000;
// The list holds this many hosts; a new host heard with the list full is not listed.
inline constexpr std::size_t kMaxHeardHosts = 16;
// One machine's games take at most this many places, so that one machine alone cannot fill the list.
inline constexpr std::size_t kMaxHostsPerAddress = 4;

// What a beacon says, and nothing more.
struct Beacon {
    PlayerName name;
    VersionText version;
    std::uint16_t port = 0;  // the host's game port, never 0
    friend bool operator==(const Beacon&, const Beacon&) = default;
};

// The beacon's bytes at the front of `out`; its length, or 0 when `out` is too short.
std::size_t encodeBeacon(const Beacon& beacon, std::span<std::uint8_t> out);
// The beacon of a whole datagram, or nothing when it is not exactly one valid beacon.
std::optional<Beacon> decodeBeacon(std::span<const std::uint8_t> datagram);

// A host's side: sends its beacon to the broadcast address (or to one address, where broadcasts
// do not reach, as in tests) on the first tick and then once a second.
class BeaconSender {
public:
    explicit BeaconSender(const Beacon& beacon, const char* destination = "255.255.255.255",
                          std::uint16_t port = kDiscoveryPort);
    ~BeaconSender();
    BeaconSender(const BeaconSender&) = delete;
    BeaconSender& operator=(const BeaconSender&) = delete;

    bool ready() const { return socket_ >= 0; }
    void tick(std::uint32_t nowMs);
    std::uint32_t sent() const { return sent_; }

private:
    int socket_ = -1;
    std::array<std::uint8_t, kMaxBeacon> bytes_{};
    std::size_t size_ = 0;
    std::uint32_t destinationAddress_ = 0;  // IPv4 in network order
    std::uint16_t destinationPort_ = 0;
    bool sentOnce_ = false;
    std::uint32_t lastMs_ = 0;
    std::uint32_t sent_ = 0;
};

// A host heard on the network.
struct HeardHost {
    std::array<char, 16> address{};  // dotted IPv4, zero-terminated
    std::uint16_t port = 0;
    PlayerName name;
    VersionText version;
    std::uint32_t lastHeardMs = 0;
};

// Whether a beacon's version text reads as a version of the game's ("1.52": one to four numbers
// of one to five digits, joined by dots); any other text from the network is never shown.
bool isVersionText(std::string_view text);
// Whether a heard host can be joined from here: a session refuses a machine of another version.
bool joinable(const HeardHost& host);

// The join page's side: reads every beacon that has arrived, keeps up to kMaxHeardHosts (at most
// kMaxHostsPerAddress of one address) in the order first heard, and forgets a host silent for
// kHostForgetMs.
class HostListener {
public:
    // Listens on `port` (0: a port the system picks; port() names it).
    explicit HostListener(std::uint16_t port = kDiscoveryPort);
    ~HostListener();
    HostListener(const HostListener&) = delete;
    HostListener& operator=(const HostListener&) = delete;

    bool ready() const { return socket_ >= 0; }
    std::uint16_t port() const { return port_; }
    void poll(std::uint32_t nowMs);
    std::span<const HeardHost> hosts() const { return {hosts_.data(), count_}; }
    // Datagrams that were no beacon, and beacons of new hosts with no place for them.
    std::uint32_t dropped() const { return dropped_; }

private:
    int socket_ = -1;
    std::uint16_t port_ = 0;
    std::array<HeardHost, kMaxHeardHosts> hosts_{};
    std::size_t count_ = 0;
    std::uint32_t dropped_ = 0;
};

// This machine's IPv4 addresses on its networks (loopback left out), for the host page to show.
std::vector<std::string> localAddresses();

}  // namespace net
