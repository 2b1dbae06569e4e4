#include "net/port_mapping.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace net {

namespace {

// Mapping leases last this long (a mapping left behind by a crash goes by itself); a router that
// only knows permanent ones gets a permanent one.
constexpr char kLeaseSeconds[] = "7200";
constexpr int kOnlyPermanentLeases = 725;
constexpr char kMappingName[] = "Runepo online play";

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
    bool stopping = false;
    std::atomic<MappingState> state{MappingState::Asking};
    std::array<char, 32> publicAddress{};
};

namespace {

void finish(PortMapping::Shared& shared, MappingState state) { shared.state.store(state); }

bool stopping(PortMapping::Shared& shared) {
    std::lock_guard lock(shared.mutex);
    return shared.stopping;
}

// The router's addresses, from its description named by RUNEPO_ROUTER_URL or else by a search:
// as UPNP_GetValidIGD counts, 1 for a router with a public address, 2 for one without (not
// connected, or behind another router), 0 or 3 for none; urls to be freed unless 0.
int findRouter(std::uint32_t searchMs, UPNPUrls& urls, IGDdatas& data, char* lanAddress, int size) {
    if (!routerUrl().empty()) return UPNP_GetIGDFromUrl(routerUrl().c_str(), &urls, &data, lanAddress, size);
    int error = 0;
    UPNPDev* devices = upnpDiscover(int(searchMs), nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0, 2, &error);
    const int found = devices ? UPNP_GetValidIGD(devices, &urls, &data, lanAddress, size) : 0;
    freeUPNPDevlist(devices);
    return found;
}

// Finds the router, asks for the port, then holds the mapping until told to stop and removes it.
void work(std::shared_ptr<PortMapping::Shared> shared, std::uint16_t port, std::uint32_t searchMs) {
    UPNPUrls urls{};
    IGDdatas data{};
    char lanAddress[64] = {};
    const int found = findRouter(searchMs, urls, data, lanAddress, sizeof lanAddress);
    if (found != 1) {
        if (found != 0) FreeUPNPUrls(&urls);
        // A router without a public address answered: a port it opened would not reach outside.
        return finish(*shared, found == 2 ? MappingState::Refused : MappingState::NoRouter);
    }
    // Stopped while the router was being found: nothing is asked of it.
    if (stopping(*shared)) return FreeUPNPUrls(&urls);
    char portText[8];
    std::snprintf(portText, sizeof portText, "%u", unsigned(port));
    const char* control = urls.controlURL;
    const char* service = data.first.servicetype;
    int result = UPNP_AddPortMapping(control, service, portText, portText, lanAddress, kMappingName, "UDP",
                                     nullptr, kLeaseSeconds);
    if (result == kOnlyPermanentLeases)
        result = UPNP_AddPortMapping(control, service, portText, portText, lanAddress, kMappingName, "UDP",
                                     nullptr, "0");
    char external[40] = {};
    if (result != 0 || UPNP_GetExternalIPAddress(control, service, external) != 0 || external[0] == '\0') {
        if (result == 0) UPNP_DeletePortMapping(control, service, portText, "UDP", nullptr);
        FreeUPNPUrls(&urls);
        return finish(*shared, MappingState::Refused);
    }
    {
        std::unique_lock lock(shared->mutex);
        std::snprintf(shared->publicAddress.data(), shared->publicAddress.size(), "%s:%u", external,
                      unsigned(port));
        shared->state.store(MappingState::Mapped);
        shared->wake.wait(lock, [&] { return shared->stopping; });
    }
    UPNP_DeletePortMapping(control, service, portText, "UDP", nullptr);
    FreeUPNPUrls(&urls);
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
        shared_->stopping = true;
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
