// The online packet decoder and the discovery beacon decoder over arbitrary bytes: whatever either
// accepts encodes back to exactly the bytes it came from, and the versions read from the front of a
// handshake packet agree with the whole packet's.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "fuzz_support.h"
#include "net/discovery.h"
#include "net/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> in(data, size);
    const auto message = net::decode(in);
    const auto versions = net::peekVersions(in);
    if (message) {
        std::array<std::uint8_t, net::kMaxPacket> out{};
        const std::size_t n = net::encode(*message, out);
        if (n != size || !std::equal(in.begin(), in.end(), out.begin()))
            fuzz::fail("an accepted packet does not encode back to its bytes");
        if (const auto* hello = std::get_if<net::Hello>(&*message); hello && versions != hello->versions)
            fuzz::fail("the versions peeked from a Hello differ from its own");
        if (const auto* refuse = std::get_if<net::Refuse>(&*message); refuse && versions != refuse->versions)
            fuzz::fail("the versions peeked from a Refuse differ from its own");
    }
    if (const auto beacon = net::decodeBeacon(in)) {
        std::array<std::uint8_t, net::kMaxBeacon> out{};
        const std::size_t n = net::encodeBeacon(*beacon, out);
        if (n != size || !std::equal(in.begin(), in.end(), out.begin()))
            fuzz::fail("an accepted beacon does not encode back to its bytes");
    }
    return 0;
}
