// The replay reader, fed arbitrary bytes both as a whole file and as the body of a file with a
// good header (so the checksum does not stop every mutation at the door). Whatever it accepts
// must survive a save and load unchanged and play its first frames without fault.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/replay_file.h"
#include "fuzz_support.h"
#include "modes/replay_runner.h"

namespace {

std::uint32_t bodyChecksum(const std::uint8_t* data, std::size_t size) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    return h;
}

void put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

void check(const std::uint8_t* data, std::size_t size) {
    Replay replay;
    const ReplayStatus status = decodeReplay(data, size, replay);
    if (replayStatusName(status)[0] == '\0') fuzz::fail("a status without a name");
    if (status != ReplayStatus::Ok) return;
    const std::vector<std::uint8_t> again = encodeReplay(replay);
    Replay back;
    if (decodeReplay(again.data(), again.size(), back) != ReplayStatus::Ok || !(back == replay))
        fuzz::fail("an accepted replay does not survive a save and load");
    ReplayRunner runner;
    runner.start(replay, false);
    for (int i = 0; i < 400 && runner.step(); ++i) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check(data, size);
    std::vector<std::uint8_t> sealed = {'R', 'U', 'N', 'E', 'P', 'O', 'R', 'P'};
    put(sealed, kReplayFormatVersion, 2);
    put(sealed, kRulesVersion, 2);
    put(sealed, std::uint32_t(size), 4);
    put(sealed, bodyChecksum(data, size), 4);
    sealed.insert(sealed.end(), data, data + size);
    check(sealed.data(), sealed.size());
    return 0;
}
