#include "data/replay_store.h"

#include <cstdio>
#include <string>

#include "data/hiscore_table.h"
#include "platform/kit.h"

namespace {

constexpr char kIndexPath[] = "SaveData/Replays/Index.dat";

std::string recentPath(int slot) {
    char path[64];
    std::snprintf(path, sizeof path, "%s/Recent_%02d.rpl", kReplayFolder, slot);
    return path;
}

std::string rankPath(int list, int place) {
    char path[64];
    std::snprintf(path, sizeof path, "%s/Rank%d_%02d.rpl", kReplayFolder, list + 1, place);
    return path;
}

// The number of rounds stored so far; the ring place of round n is n % 50.
std::uint32_t storedCount() {
    std::vector<unsigned char> bytes;
    if (!kit::fileExists(kIndexPath) || !kit::readFile(kIndexPath, bytes, 4) || bytes.size() != 4) return 0;
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

bool writeCount(std::uint32_t n) {
    const unsigned char bytes[4] = {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16),
                                    std::uint8_t(n >> 24)};
    return kit::writeFileAtomic(kIndexPath, bytes, sizeof bytes);
}

// An entry whose replay went is left an empty file, which reads as no replay.
void copyOrEmpty(const std::string& from, const std::string& to) {
    std::vector<unsigned char> bytes;
    if (!kit::fileExists(from.c_str()) || !kit::readFile(from.c_str(), bytes, kMaxReplayBytes)) bytes.clear();
    if (bytes.empty() && !kit::fileExists(to.c_str())) return;
    kit::writeFileAtomic(to.c_str(), bytes.data(), bytes.size());
}

}  // namespace

bool storeReplay(const std::vector<std::uint8_t>& file, int rankList, int rankPlace) {
    const std::uint32_t n = storedCount();
    if (!kit::writeFileAtomic(recentPath(int(n % kKeptRecentReplays)).c_str(), file.data(), file.size()))
        return false;
    writeCount(n + 1);
    if (rankList < 0 || rankList > 2 || rankPlace < 1 || rankPlace > 10) return true;
    for (int place = 10; place > rankPlace; --place)
        copyOrEmpty(rankPath(rankList, place - 1), rankPath(rankList, place));
    kit::writeFileAtomic(rankPath(rankList, rankPlace).c_str(), file.data(), file.size());
    return true;
}

ReplayStatus loadReplayFile(const char* path, Replay& out) {
    std::vector<unsigned char> bytes;
    if (!kit::fileExists(path) || !kit::readFile(path, bytes, kMaxReplayBytes + 1))
        return ReplayStatus::Missing;
    if (bytes.empty()) return ReplayStatus::Missing;
    return decodeReplay(bytes.data(), bytes.size(), out);
}

ReplayStatus loadLatestReplay(Replay& out) {
    const std::uint32_t n = storedCount();
    if (n == 0) return ReplayStatus::Missing;
    return loadReplayFile(recentPath(int((n - 1) % kKeptRecentReplays)).c_str(), out);
}

ReplayStatus loadRankReplay(int rankList, int rankPlace, Replay& out) {
    if (rankList < 0 || rankList > 2 || rankPlace < 1 || rankPlace > 10) return ReplayStatus::Missing;
    const ReplayStatus status = loadReplayFile(rankPath(rankList, rankPlace).c_str(), out);
    if (status == ReplayStatus::Ok && !replayMatchesRankEntry(out, rankList, rankPlace))
        return ReplayStatus::Missing;
    return status;
}

bool replayMatchesRankEntry(const Replay& replay, int rankList, int rankPlace) {
    if (replay.mode != rankList + 1) return false;
    const int i = rankPlace - 1;
    const int score = hiScoreTable.scores[rankList][i], extra = hiScoreTable.extras[rankList][i];
    const ReplayResult& r = replay.result;
    if (score != r.score) return false;
    switch (rankList) {
        case 0: return extra == r.frames;
        case 1: return extra == r.bestChain;
        default: return extra == r.p1Wins;
    }
}
