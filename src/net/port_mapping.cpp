#include "net/port_mapping.h"

#include <arpa/inet.h>
#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpreplyparse.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The router is spoken to by this file's own sockets, every wait under a deadline and every answer
// read into a buffer of bounded size; miniupnpc only parses what was read (the description and the
// answers to actions), so nothing the router sends can hold the ask or the memory.

namespace net {

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

// Mapping leases last this long (a mapping left behind by a crash goes by itself); a router that
// only knows permanent ones gets a permanent one.
constexpr char kLeaseSeconds[] = "7200";
constexpr int kOnlyPermanentLeases = 725;
constexpr char kMappingName[] = "Runepo online play";
// How long giving the mapping back may take when hosting stops.
constexpr std::uint32_t kGiveBackMs = 2000;
// Devices a search hears beyond this many are not asked.
constexpr std::size_t kMaxDevices = 8;
// A wait looks this often whether the ask was given up.
constexpr int kWakeMs = 50;
constexpr char kSsdpGroup[] = "239.255.255.250";
constexpr std::uint16_t kSsdpPort = 1900;
// What a search asks for: gateways first, then any device, for routers that answer nothing else.
constexpr const char* kSearchTargets[] = {
    "urn:schemas-upnp-org:device:InternetGatewayDevice:1",
    "urn:schemas-upnp-org:service:WANIPConnection:1",
    "urn:schemas-upnp-org:service:WANPPPConnection:1",
    "upnp:rootdevice",
};
constexpr std::string_view kGatewayCommonService = "urn:schemas-upnp-org:service:WANCommonInterfaceConfig:";

// Addresses nobody outside can reach (none, private, shared, loopback, link-local, documentation,
// benchmarking, multicast and reserved blocks): a router that gives one is behind another.
struct Block {
    std::uint32_t base;
    int bits;
};
constexpr Block kNotPublic[] = {
    {0x00000000, 8},  {0x0A000000, 8},  {0x64400000, 10}, {0x7F000000, 8},  {0xA9FE0000, 16},
    {0xAC100000, 12}, {0xC0000000, 24}, {0xC0000200, 24}, {0xC01FC400, 24}, {0xC034C100, 24},
    {0xC0586300, 24}, {0xC0A80000, 16}, {0xC0AFB000, 24}, {0xC6120000, 15}, {0xC6336400, 24},
    {0xCB007100, 24}, {0xE0000000, 4},  {0xF0000000, 4},
};

// Workers alive, for waitForPortMappings.
std::mutex workersMutex;
std::condition_variable workersDone;
int workersAlive = 0;

// RUNEPO_ROUTER_URL names the router's description (http://host:port/path) so that no search is
// made: tests point the game at a router of their own on the loopback interface. Read once.
const std::string& routerUrl() {
    static const std::string url = [] {
        const char* value = std::getenv("RUNEPO_ROUTER_URL");
        return std::string(value ? value : "");
    }();
    return url;
}

}  // namespace

struct PortMapping::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> stopping{false};
    std::atomic<MappingState> state{MappingState::Asking};
    std::array<char, 32> publicAddress{};
};

namespace {

void finish(PortMapping::Shared& shared, MappingState state) { shared.state.store(state); }

// When a step must be over by; an ask is also over once hosting stops.
struct Deadline {
    Clock::time_point at;
    const PortMapping::Shared* givenUpBy = nullptr;

    static Deadline in(std::uint32_t ms, const PortMapping::Shared* givenUpBy = nullptr) {
        return {Clock::now() + Ms(ms), givenUpBy};
    }
    // The same, but over within `ms` from now at the latest.
    Deadline within(std::uint32_t ms) const { return {std::min(at, Clock::now() + Ms(ms)), givenUpBy}; }
    // How long the next wait may be (short, so that a stop is seen), or -1 once it is over.
    int slice() const {
        if (givenUpBy && givenUpBy->stopping.load()) return -1;
        const auto left = std::chrono::duration_cast<Ms>(at - Clock::now()).count();
        return left <= 0 ? -1 : int(std::min<long long>(left, kWakeMs));
    }
};

// A socket closed with its holder.
struct Socket {
    int fd = -1;
    explicit Socket(int type) : fd(::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
};

enum class Wait { Ready, Over, Failed };

// Waits for `events` on `fd` until the deadline.
Wait waitFor(int fd, short events, const Deadline& deadline) {
    for (;;) {
        const int slice = deadline.slice();
        if (slice < 0) return Wait::Over;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, slice);
        if (n < 0 && errno != EINTR) return Wait::Failed;
        if (n > 0) return (p.revents & (events | POLLHUP | POLLERR)) ? Wait::Ready : Wait::Failed;
    }
}

// A dotted quad exactly ("1.2.3.4": no port, no name, no leading zeros), in host order.
std::optional<std::uint32_t> parseAddress(std::string_view text) {
    char copy[INET_ADDRSTRLEN] = {};
    if (text.empty() || text.size() >= sizeof copy) return std::nullopt;
    std::memcpy(copy, text.data(), text.size());
    in_addr address{};
    if (::inet_pton(AF_INET, copy, &address) != 1) return std::nullopt;
    return ntohl(address.s_addr);
}

bool isPublic(std::uint32_t address) {
    return std::none_of(std::begin(kNotPublic), std::end(kNotPublic), [&](const Block& b) {
        return (address >> (32 - b.bits)) == (b.base >> (32 - b.bits));
    });
}

// An address of the router's: http://a.b.c.d[:port][/path], nothing else (no names to look up).
struct Url {
    sockaddr_in address{};
    std::string host;  // "a.b.c.d:port", as the Host line names it
    std::string path;
};

std::optional<Url> parseUrl(std::string_view text) {
    constexpr std::string_view kScheme = "http://";
    if (text.substr(0, kScheme.size()) != kScheme) return std::nullopt;
    text.remove_prefix(kScheme.size());
    const std::size_t slash = text.find('/');
    const std::string_view hostPort = text.substr(0, slash);
    const std::string_view path = slash == std::string_view::npos ? "/" : text.substr(slash);
    const std::size_t colon = hostPort.find(':');
    const auto address = parseAddress(hostPort.substr(0, colon));
    unsigned port = 80;
    if (colon != std::string_view::npos) {
        const std::string_view digits = hostPort.substr(colon + 1);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (error != std::errc() || end != digits.data() + digits.size() || port == 0 || port > 65535)
            return std::nullopt;
    }
    if (!address || std::any_of(path.begin(), path.end(), [](char c) { return c <= ' ' || c >= 0x7F; }))
        return std::nullopt;
    Url url;
    url.address.sin_family = AF_INET;
    url.address.sin_port = htons(std::uint16_t(port));
    url.address.sin_addr.s_addr = htonl(*address);
    url.host = std::string(hostPort.substr(0, colon)) + ":" + std::to_string(port);
    url.path = path;
    return url;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The value of the header line `name` among `lines` (CRLF-separated), or nothing.
std::optional<std::string_view> header(std::string_view lines, std::string_view name) {
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && equalsIgnoringCase(trimmed(line.substr(0, colon)), name))
            return trimmed(line.substr(colon + 1));
        if (end == std::string_view::npos) break;
        lines.remove_prefix(end + 1);
    }
    return std::nullopt;
}

enum class Completeness { More, Whole, Broken };

// A chunked body decoded into `out`.
Completeness unchunk(std::string_view rest, std::string& out) {
    out.clear();
    std::size_t at = 0;
    for (;;) {
        const std::size_t eol = rest.find("\r\n", at);
        if (eol == std::string_view::npos) return Completeness::More;
        std::string_view line = rest.substr(at, eol - at);
        line = trimmed(line.substr(0, line.find(';')));
        std::size_t size = 0;
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), size, 16);
        if (line.empty() || error != std::errc() || end != line.data() + line.size())
            return Completeness::Broken;
        at = eol + 2;
        if (size == 0) return Completeness::Whole;
        if (size > rest.size() - at || rest.size() - at - size < 2) return Completeness::More;
        out.append(rest.substr(at, size));
        at += size;
        if (rest.substr(at, 2) != "\r\n") return Completeness::Broken;
        at += 2;
    }
}

// An HTTP response read whole or in part: Whole with its status and body, More while the rest may
// still come, Broken when it cannot be one. `ended`: the router has closed the stream.
Completeness readResponse(std::string_view raw, bool ended, int& status, std::string& body) {
    const Completeness notYet = ended ? Completeness::Broken : Completeness::More;
    const std::size_t headEnd = raw.find("\r\n\r\n");
    if (headEnd == std::string_view::npos) return notYet;
    const std::string_view head = raw.substr(0, headEnd);
    const std::string_view rest = raw.substr(headEnd + 4);
    constexpr std::string_view kVersion = "HTTP/1.";
    if (head.size() < kVersion.size() + 5 || head.substr(0, kVersion.size()) != kVersion ||
        head[kVersion.size() + 1] != ' ')
        return Completeness::Broken;
    const char* digits = head.data() + kVersion.size() + 2;
    const auto [end, error] = std::from_chars(digits, digits + 3, status);
    if (error != std::errc() || end != digits + 3) return Completeness::Broken;
    const std::string_view lines = head.substr(
        head.find('\n') == std::string_view::npos ? head.size() : head.find('\n') + 1);
    if (const auto coding = header(lines, "Transfer-Encoding");
        coding && equalsIgnoringCase(*coding, "chunked")) {
        const Completeness c = unchunk(rest, body);
        return c == Completeness::More ? notYet : c;
    }
    if (const auto length = header(lines, "Content-Length")) {
        std::size_t size = 0;
        const auto [lengthEnd, lengthError] = std::from_chars(length->data(), length->data() + length->size(),
                                                              size);
        if (lengthError != std::errc() || lengthEnd != length->data() + length->size())
            return Completeness::Broken;
        if (rest.size() < size) return notYet;
        body.assign(rest.substr(0, size));
        return Completeness::Whole;
    }
    if (!ended) return Completeness::More;
    body.assign(rest);
    return Completeness::Whole;
}

// What an exchange with the router came to.
enum class Exchange { Done, NoAnswer, TimedOut, Unreadable };

struct Reply {
    Exchange result = Exchange::NoAnswer;
    int status = 0;
    std::string body;
    std::array<char, INET_ADDRSTRLEN> localAddress{};  // this machine's, as the router was reached from
};

// Sends `request` to `url` and reads the response, at most `cap` bytes of it, by the deadline.
Reply exchange(const Url& url, std::string_view request, std::size_t cap, const Deadline& deadline) {
    Reply reply;
    Socket s(SOCK_STREAM);
    if (s.fd < 0) return reply;
    if (::connect(s.fd, reinterpret_cast<const sockaddr*>(&url.address), sizeof url.address) != 0 &&
        errno != EINPROGRESS)
        return reply;
    const auto over = [&](Wait w) {
        reply.result = w == Wait::Over ? Exchange::TimedOut : Exchange::NoAnswer;
        return reply;
    };
    if (const Wait w = waitFor(s.fd, POLLOUT, deadline); w != Wait::Ready) return over(w);
    int failure = 0;
    socklen_t size = sizeof failure;
    if (::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0 || failure != 0) return reply;
    sockaddr_in local{};
    socklen_t localSize = sizeof local;
    if (::getsockname(s.fd, reinterpret_cast<sockaddr*>(&local), &localSize) == 0)
        ::inet_ntop(AF_INET, &local.sin_addr, reply.localAddress.data(), reply.localAddress.size());
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t n = ::send(s.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += std::size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (const Wait w = waitFor(s.fd, POLLOUT, deadline); w != Wait::Ready) return over(w);
        } else {
            return reply;
        }
    }
    std::string raw;
    for (;;) {
        if (const Wait w = waitFor(s.fd, POLLIN, deadline); w != Wait::Ready) return over(w);
        char piece[4096];
        const ssize_t n = ::recv(s.fd, piece, sizeof piece, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n < 0 || (n == 0 && raw.empty())) return reply;
        if (raw.size() + std::size_t(n) > cap) {
            reply.result = Exchange::Unreadable;
            return reply;
        }
        raw.append(piece, std::size_t(n));
        const Completeness c = readResponse(raw, n == 0, reply.status, reply.body);
        if (c == Completeness::More) continue;
        reply.result = c == Completeness::Whole ? Exchange::Done : Exchange::Unreadable;
        return reply;
    }
}

// The router's connection service, as its description names it.
struct Router {
    Url control;
    std::string service;
    std::string lanAddress;  // where the router reaches this machine
};

// The answer to an action: the router's error code (0 when it did what was asked) and the value
// named when asking, if it gave one.
struct Answer {
    Exchange result = Exchange::NoAnswer;
    int error = 0;
    std::string value;
    bool done() const { return result == Exchange::Done && error == 0; }
};

struct Argument {
    const char* name;
    std::string_view value;
};

Answer act(const Router& router, const char* action, std::initializer_list<Argument> arguments,
           const char* wanted, const Deadline& deadline) {
    std::string body =
        "<?xml version=\"1.0\"?>\r\n"
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:";
    body += action;
    body += " xmlns:u=\"" + router.service + "\">";
    for (const Argument& a : arguments)
        body += std::string("<") + a.name + ">" + std::string(a.value) + "</" + a.name + ">";
    body += std::string("</u:") + action + "></s:Body></s:Envelope>\r\n";
    const std::string request =
        "POST " + router.control.path + " HTTP/1.1\r\nHost: " + router.control.host +
        "\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nContent-Type: text/xml\r\nSOAPAction: \"" + router.service + "#" + action +
        "\"\r\nConnection: close\r\nCache-Control: no-cache\r\nPragma: no-cache\r\n\r\n" + body;
    const Reply reply = exchange(router.control, request, PortMapping::kMaxAnswer,
                                 deadline.within(PortMapping::kExchangeMs));
    Answer answer;
    answer.result = reply.result;
    if (reply.result != Exchange::Done) return answer;
    NameValueParserData values{};
    ParseNameValue(reply.body.data(), int(reply.body.size()), &values);
    if (const char* code = GetValueFromNameValueList(&values, "errorCode")) {
        const std::string_view text = code;
        answer.error = -1;
        std::from_chars(text.data(), text.data() + text.size(), answer.error);
    } else if (reply.status != 200) {
        answer.error = -1;
    } else if (wanted) {
        if (const char* value = GetValueFromNameValueList(&values, wanted)) answer.value = value;
    }
    ClearNameValueList(&values);
    return answer;
}

// A service type fit to stand in an action's text as it is.
bool plainServiceType(std::string_view type) {
    return !type.empty() && std::all_of(type.begin(), type.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '.' || c == '-' || c == '_';
    });
}

// The router the description's first connection service makes.
std::optional<Router> routerOf(IGDdatas& data, const std::string& descriptionUrl, const char* lanAddress) {
    if (!plainServiceType(data.first.servicetype) || data.first.controlurl[0] == '\0') return std::nullopt;
    UPNPUrls urls{};
    GetUPNPUrls(&urls, &data, descriptionUrl.c_str(), 0);
    std::optional<Url> control = urls.controlURL ? parseUrl(urls.controlURL) : std::nullopt;
    FreeUPNPUrls(&urls);
    if (!control) return std::nullopt;
    return Router{std::move(*control), data.first.servicetype, lanAddress};
}

// The connection services of the description at `url` (a router may name two, for its two kinds of
// connection); where it could not be read, why (a device of another kind names none).
struct Services {
    MappingState failure = MappingState::NoRouter;
    std::vector<Router> routers;
    bool gateway = false;  // the description is an internet gateway's
};

Services describe(const std::string& url, const Deadline& deadline) {
    Services found;
    const std::optional<Url> at = parseUrl(url);
    if (!at) return found;
    const std::string request = "GET " + at->path + " HTTP/1.1\r\nHost: " + at->host +
                                "\r\nConnection: close\r\n\r\n";
    const Reply reply = exchange(*at, request, PortMapping::kMaxDescription,
                                 deadline.within(PortMapping::kExchangeMs));
    if (reply.result != Exchange::Done || reply.status != 200) {
        found.failure = reply.result == Exchange::TimedOut   ? MappingState::TimedOut
                        : reply.result == Exchange::NoAnswer ? MappingState::NoRouter
                                                             : MappingState::BadAnswer;
        return found;
    }
    IGDdatas data{};
    parserootdesc(reply.body.data(), int(reply.body.size()), &data);
    found.gateway = std::string_view(data.CIF.servicetype).substr(0, kGatewayCommonService.size()) ==
                    kGatewayCommonService;
    for (int k = 0; k < 2; ++k) {
        if (auto router = routerOf(data, url, reply.localAddress.data())) found.routers.push_back(*router);
        std::swap(data.first, data.second);
    }
    return found;
}

// The public address a connected router gives, if any.
std::optional<std::uint32_t> publicAddressOf(const Router& router, const Deadline& deadline) {
    const Answer status = act(router, "GetStatusInfo", {}, "NewConnectionStatus", deadline);
    if (!status.done() || status.value != "Connected") return std::nullopt;
    const Answer external = act(router, "GetExternalIPAddress", {}, "NewExternalIPAddress", deadline);
    const auto address = external.done() ? parseAddress(external.value) : std::nullopt;
    if (!address || !isPublic(*address)) return std::nullopt;
    return address;
}

// The description addresses of the devices that answer a search within `searchMs`, gateways
// first, at most kMaxDevices.
std::vector<std::string> search(std::uint32_t searchMs, const Deadline& deadline) {
    std::vector<std::string> gateways, others;
    Socket s(SOCK_DGRAM);
    if (s.fd < 0) return {};
    const unsigned char ttl = 2;
    ::setsockopt(s.fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(kSsdpPort);
    ::inet_pton(AF_INET, kSsdpGroup, &group.sin_addr);
    const unsigned wait = std::max(1u, searchMs / 1000);
    for (const char* target : kSearchTargets) {
        char request[256];
        const int size =
            std::snprintf(request, sizeof request,
                          "M-SEARCH * HTTP/1.1\r\nHOST: %s:%u\r\nST: %s\r\nMAN: \"ssdp:discover\"\r\n"
                          "MX: %u\r\n\r\n",
                          kSsdpGroup, unsigned(kSsdpPort), target, wait);
        ::sendto(s.fd, request, std::size_t(size), 0, reinterpret_cast<const sockaddr*>(&group),
                 sizeof group);
    }
    const Deadline listening = deadline.within(searchMs);
    while (gateways.size() < kMaxDevices && waitFor(s.fd, POLLIN, listening) == Wait::Ready) {
        char datagram[2048];
        const ssize_t n = ::recv(s.fd, datagram, sizeof datagram, 0);
        if (n <= 0) continue;
        const std::string_view answer(datagram, std::size_t(n));
        const auto location = header(answer, "LOCATION");
        if (!location || !parseUrl(*location)) continue;
        const std::string_view type = header(answer, "ST").value_or("");
        const bool gateway = type.find("InternetGatewayDevice") != std::string_view::npos ||
                             type.find("WANIPConnection") != std::string_view::npos ||
                             type.find("WANPPPConnection") != std::string_view::npos;
        std::vector<std::string>& list = gateway ? gateways : others;
        if (list.size() < kMaxDevices &&
            std::find(gateways.begin(), gateways.end(), *location) == gateways.end() &&
            std::find(others.begin(), others.end(), *location) == others.end())
            list.emplace_back(*location);
    }
    for (std::string& other : others)
        if (gateways.size() < kMaxDevices) gateways.push_back(std::move(other));
    return gateways;
}

struct Found {
    std::optional<Router> router;
    MappingState failure = MappingState::NoRouter;
};

// The router at RUNEPO_ROUTER_URL, taken at its word.
Found routerAt(const std::string& url, const Deadline& deadline) {
    Services services = describe(url, deadline);
    if (services.routers.empty()) return {std::nullopt, services.failure};
    return {std::move(services.routers.front()), MappingState::NoRouter};
}

// A gateway on the network with a public address; else why none is to be had. A gateway without
// one (not connected, or behind another router) gives no address: a port it opened would not
// reach outside.
Found searchRouter(std::uint32_t searchMs, const Deadline& deadline) {
    Found found;
    bool anyGateway = false;
    for (const std::string& url : search(searchMs, deadline)) {
        const Services services = describe(url, deadline);
        if (!services.gateway) {
            // A device that would not answer, or not readably, may have been the router.
            if (services.failure != MappingState::NoRouter) found.failure = services.failure;
            continue;
        }
        anyGateway = true;
        for (const Router& router : services.routers)
            if (publicAddressOf(router, deadline)) return {router, MappingState::NoRouter};
    }
    if (anyGateway) found.failure = MappingState::NoAddress;
    return found;
}

// What a failed exchange says of the router.
MappingState failureOf(const Answer& answer, MappingState otherwise) {
    switch (answer.result) {
        case Exchange::Done: return otherwise;
        case Exchange::TimedOut: return MappingState::TimedOut;
        case Exchange::NoAnswer: return MappingState::NoRouter;
        case Exchange::Unreadable: return MappingState::BadAnswer;
    }
    return otherwise;
}

void giveBack(const Router& router, const char* portText) {
    act(router, "DeletePortMapping",
        {{"NewRemoteHost", ""}, {"NewExternalPort", portText}, {"NewProtocol", "UDP"}}, nullptr,
        Deadline::in(kGiveBackMs));
}

Answer addMapping(const Router& router, const char* portText, const char* lease, const Deadline& deadline) {
    return act(router, "AddPortMapping",
               {{"NewRemoteHost", ""},
                {"NewExternalPort", portText},
                {"NewProtocol", "UDP"},
                {"NewInternalPort", portText},
                {"NewInternalClient", router.lanAddress},
                {"NewEnabled", "1"},
                {"NewPortMappingDescription", kMappingName},
                {"NewLeaseDuration", lease}},
               nullptr, deadline);
}

// Finds the router, asks for the port, then holds the mapping until told to stop and removes it.
// The ask is over by its deadline, whatever the router does; a stop ends it at once.
void work(std::shared_ptr<PortMapping::Shared> shared, std::uint16_t port, std::uint32_t searchMs) {
    const bool searching = routerUrl().empty();
    const Deadline ask = Deadline::in((searching ? searchMs : 0) + PortMapping::kAskMs, shared.get());
    const Found found = searching ? searchRouter(searchMs, ask) : routerAt(routerUrl(), ask);
    if (!found.router) return finish(*shared, found.failure);
    // Stopped while the router was being found: nothing is asked of it.
    if (shared->stopping.load()) return;
    const Router& router = *found.router;
    char portText[8];
    std::snprintf(portText, sizeof portText, "%u", unsigned(port));
    Answer added = addMapping(router, portText, kLeaseSeconds, ask);
    if (added.result == Exchange::Done && added.error == kOnlyPermanentLeases)
        added = addMapping(router, portText, "0", ask);
    if (!added.done()) {
        finish(*shared, failureOf(added, MappingState::Refused));
        // Without a whole answer the router may have opened the port all the same.
        if (added.result != Exchange::Done) giveBack(router, portText);
        return;
    }
    const Answer external = act(router, "GetExternalIPAddress", {}, "NewExternalIPAddress", ask);
    const auto address = external.done() ? parseAddress(external.value) : std::nullopt;
    if (!address || *address == 0) {
        finish(*shared,
               external.result == Exchange::TimedOut ? MappingState::TimedOut : MappingState::NoAddress);
        return giveBack(router, portText);
    }
    {
        std::unique_lock lock(shared->mutex);
        std::snprintf(shared->publicAddress.data(), shared->publicAddress.size(), "%u.%u.%u.%u:%u",
                      unsigned(*address >> 24), unsigned((*address >> 16) & 0xFF),
                      unsigned((*address >> 8) & 0xFF), unsigned(*address & 0xFF), unsigned(port));
        shared->state.store(MappingState::Mapped);
        shared->wake.wait(lock, [&] { return shared->stopping.load(); });
    }
    giveBack(router, portText);
}

}  // namespace

PortMapping::~PortMapping() { stop(); }

void PortMapping::start(std::uint16_t port, std::uint32_t searchMs) {
    stop();
    shared_ = std::make_shared<Shared>();
    {
        std::lock_guard lock(workersMutex);
        workersAlive += 1;
    }
    std::thread([shared = shared_, port, searchMs] {
        work(shared, port, searchMs);
        std::lock_guard lock(workersMutex);
        workersAlive -= 1;
        workersDone.notify_all();
    }).detach();
}

void PortMapping::stop() {
    if (!shared_) return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping.store(true);
    }
    shared_->wake.notify_all();
    shared_.reset();
}

MappingState PortMapping::state() const { return shared_ ? shared_->state.load() : MappingState::Idle; }

std::array<char, 32> PortMapping::publicAddress() const {
    if (!shared_ || shared_->state.load() != MappingState::Mapped) return {};
    std::lock_guard lock(shared_->mutex);
    return shared_->publicAddress;
}

bool waitForPortMappings(std::uint32_t timeoutMs) {
    std::unique_lock lock(workersMutex);
    return workersDone.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return workersAlive == 0; });
}

}  // namespace net
