/*
 * Announces a hosted game by UDP datagrams and gathers the announcements of others into a fixed
 * array. One field layout serves both encoding and decoding, so the two cannot drift apart. The
 * sender encodes its beacon once and repeats those bytes from tick; the listener's poll drains the
 * socket, updates or adds hosts, then drops the silent ones. A socket that could not be set up
 * stays at -1, which turns tick and poll into no-ops. Callers pass the time in, and both sides
 * must be given a steadily advancing millisecond clock.
 */
#include "net/discovery.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "net/wire.h"

namespace net {

namespace {

// Reads of one poll: what a frame handles at most, however many arrive. Enough to drain a flood
// of tens of thousands of datagrams a second, so that a listed host's beacons are still read.
constexpr int kMaxReadsPerPoll = 1024;

// Gives -1 on failure, the same value the classes use for having no socket.
int udpSocket() { return ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

// The beacon's fields in wire order, for writing and reading alike.
template <typename IO>
void layout(IO& io, Beacon& b) {
    io.expect(kBeaconMagic);
    std::uint8_t version = kBeaconVersion;
    // The range holds a single value, so a beacon of another format version falls outside it.
    io.template ranged<std::uint8_t>(version, kBeaconVersion, kBeaconVersion);
    io.template ranged<std::uint16_t>(b.port, 1, 65535);
    io.text(b.name, validUtf8Text);
    io.text(b.version, wire::printableAscii);
}

}  // namespace

std::size_t encodeBeacon(const Beacon& beacon, std::span<std::uint8_t> out) {
    wire::Writer w(out);
    // The shared layout takes its beacon by non-const reference because reading fills it in, so
    // writing works on a copy.
    Beacon fields = beacon;
    layout(w, fields);
    return w.length();
}

std::optional<Beacon> decodeBeacon(std::span<const std::uint8_t> datagram) {
    if (datagram.size() > kMaxBeacon) return std::nullopt;
    wire::Reader r(datagram);
    Beacon b;
    layout(r, b);
    // Bytes left over after the last field refuse the whole datagram.
    if (!r.atEnd()) return std::nullopt;
    return b;
}

BeaconSender::BeaconSender(const Beacon& beacon, const char* destination, std::uint16_t port) {
    size_ = encodeBeacon(beacon, bytes_);
    in_addr address{};
    // Leaving early keeps socket_ at -1, so ready() is false and tick sends nothing.
    if (size_ == 0 || ::inet_pton(AF_INET, destination, &address) != 1) return;
    destinationAddress_ = address.s_addr;
    destinationPort_ = port;
    socket_ = udpSocket();
    if (socket_ < 0) return;
    // Without this option the system refuses to send to a broadcast address.
    const int on = 1;
    ::setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
}

BeaconSender::~BeaconSender() {
    if (socket_ >= 0) ::close(socket_);
}

void BeaconSender::tick(std::uint32_t nowMs) {
    // The unsigned difference survives the clock's wrap: from 4294967000 to 704 is 1000 ms, so a
    // beacon is due. sentOnce_ lets the first one out at once, even when the clock still reads
    // less than the interval.
    if (socket_ < 0 || (sentOnce_ && nowMs - lastMs_ < kBeaconIntervalMs)) return;
    sentOnce_ = true;
    // Stamped before sending, so a failed beacon also waits a full interval and is not retried
    // every frame.
    lastMs_ = nowMs;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(destinationPort_);
    to.sin_addr.s_addr = destinationAddress_;
    // A full buffer or an unreachable network only costs this beacon; the next one tries again.
    if (::sendto(socket_, bytes_.data(), size_, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to) == ssize_t(size_))
        sent_ += 1;
}

HostListener::HostListener(std::uint16_t port) {
    socket_ = udpSocket();
    if (socket_ < 0) return;
    // Two games on one machine may both listen for hosts.
    const int on = 1;
    ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof at;
    // The address is read back after binding because port 0 lets the system choose; only then is
    // the real port known.
    if (::bind(socket_, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        ::close(socket_);
        socket_ = -1;
        return;
    }
    port_ = ntohs(at.sin_port);
}

HostListener::~HostListener() {
    if (socket_ >= 0) ::close(socket_);
}

void HostListener::poll(std::uint32_t nowMs) {
    for (int i = 0; socket_ >= 0 && i < kMaxReadsPerPoll; ++i) {
        // One byte more than the longest beacon: a longer datagram is cut to 65 bytes, which
        // decodeBeacon still sees as too long. With exactly 64 its cut-off front could pass for a
        // whole beacon.
        std::array<std::uint8_t, kMaxBeacon + 1> datagram;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(socket_, datagram.data(), datagram.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        // Nothing more is waiting, or the read failed. An empty datagram gives 0 instead and is
        // counted as dropped below.
        if (n < 0) break;
        const std::optional<Beacon> beacon = decodeBeacon({datagram.data(), std::size_t(n)});
        if (!beacon || from.sin_family != AF_INET) {
            dropped_ += 1;
            continue;
        }
        // Zero-filled because the search compares all 16 characters, including those after the
        // terminator.
        std::array<char, 16> address{};
        ::inet_ntop(AF_INET, &from.sin_addr, address.data(), address.size());
        // Only the first count_ entries are in use. When no host matches, the search ends on the
        // first free place, which the new host then takes.
        const auto listed = hosts_.begin() + count_;
        HeardHost* host = std::find_if(hosts_.begin(), listed, [&](const HeardHost& h) {
            return h.address == address && h.port == beacon->port;
        });
        if (host == listed) {
            const auto sameAddress = std::count_if(hosts_.begin(), listed,
                                                   [&](const HeardHost& h) { return h.address == address; });
            // Checked before anything is written, since with a full list that place lies past the
            // array's end. Hosts already listed skip both limits and are always refreshed.
            if (count_ == kMaxHeardHosts || std::size_t(sameAddress) == kMaxHostsPerAddress) {
                dropped_ += 1;
                continue;
            }
            count_ += 1;
        }
        host->address = address;
        host->port = beacon->port;
        host->name = beacon->name;
        host->version = beacon->version;
        host->lastHeardMs = nowMs;
    }
    // Runs even when nothing was read, so hosts also expire in silence. The survivors keep their
    // order, and a host is dropped at exactly 4000 ms.
    const auto end = std::remove_if(hosts_.begin(), hosts_.begin() + count_, [&](const HeardHost& h) {
        return nowMs - h.lastHeardMs >= kHostForgetMs;
    });
    count_ = std::size_t(end - hosts_.begin());
}

bool isVersionText(std::string_view text) { return versionNumbersEnd(text) == text.size(); }

bool joinable(const HeardHost& host) { return host.version == localVersions().program; }

std::vector<std::string> localAddresses() {
    std::vector<std::string> found;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return found;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface may come without an address, so the pointer is tested before its family is
        // read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) &&
            std::find(found.begin(), found.end(), text) == found.end())
            found.emplace_back(text);
    }
    ::freeifaddrs(list);
    return found;
}

}  // namespace net
