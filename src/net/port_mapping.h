// Opening the host's port on the home router (UPnP IGD), so that a friend outside the local network
// can join: the router is found and asked on a thread of its own, since finding it can take
// seconds, and the page reads a plain state each frame. The mapping is removed when the host stops.
// Whatever the router does, the ask ends within a bound of time, and no answer of the router is
// held beyond a bound of size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace net {

enum class MappingState : std::uint8_t {
    Idle,       // not asked
    Asking,     // looking for the router, or waiting for its answer
    Mapped,     // the port is open; publicAddress() says where
    NoRouter,   // no router answered
    Refused,    // a router answered but would not open the port
    NoAddress,  // the router gave no usable public address (none, not an address, or not public)
    TimedOut,   // the router did not answer in time
    BadAnswer,  // the router's description was too large or no gateway's
};

class PortMapping {
public:
    // How long the search for a router listens for answers.
    static constexpr std::uint32_t kSearchMs = 2000;
    // The longest one exchange with a router may take, and the whole ask after the search.
    static constexpr std::uint32_t kExchangeMs = 3000;
    static constexpr std::uint32_t kAskMs = 8000;
    // The largest description and the largest answer to an action a router may send.
    static constexpr std::size_t kMaxDescription = 64 * 1024;
    static constexpr std::size_t kMaxAnswer = 16 * 1024;

    PortMapping() = default;
    // Stops, as stop() does.
    ~PortMapping();
    PortMapping(const PortMapping&) = delete;
    PortMapping& operator=(const PortMapping&) = delete;

    // Asks for UDP `port` outside to reach `port` on this machine; a mapping asked before is given up.
    void start(std::uint16_t port, std::uint32_t searchMs = kSearchMs);
    // Gives the mapping back; the router is told from the worker's thread, never the caller's.
    void stop();
    MappingState state() const;
    // "a.b.c.d:port" once mapped, else empty; zero-terminated.
    std::array<char, 32> publicAddress() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

// Waits up to `timeoutMs` for stopped mappings still being removed (at the program's end, so that
// no mapping outlives the game); true when none is left.
bool waitForPortMappings(std::uint32_t timeoutMs);

}  // namespace net
