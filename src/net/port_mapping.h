// Opening the host's port on the home router (UPnP IGD), so that a friend outside the local network
// can join: the router is found and asked on a thread of its own, since finding it can take
// seconds, and the page reads a plain state each frame. The mapping is removed when the host stops.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace net {

enum class MappingState : std::uint8_t {
    Idle,      // not asked
    Asking,    // looking for the router, or waiting for its answer
    Mapped,    // the port is open; publicAddress() says where
    NoRouter,  // no router answered
    Refused,   // a router answered but would not open the port, or has no public address to give
};

class PortMapping {
public:
    // How long the search for a router listens for answers.
    static constexpr std::uint32_t kSearchMs = 2000;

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
