// Beacons as other machines send them: from a loopback address of their own (127.0.0.N), so that
// a test can stand for many machines on a local network, forged ones among them.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>

#include "net/discovery.h"

// Sends `beacon` from 127.0.0.`machine` to a listener on `port` of this machine; false if it could not.
inline bool sendBeaconFrom(int machine, const net::Beacon& beacon, std::uint16_t port) {
    std::array<std::uint8_t, net::kMaxBeacon> bytes{};
    const std::size_t size = net::encodeBeacon(beacon, bytes);
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0 || size == 0) return false;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + std::uint32_t(machine - 1));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool sent = ::bind(s, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0 &&
                      ::sendto(s, bytes.data(), size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
                          ssize_t(size);
    ::close(s);
    return sent;
}
