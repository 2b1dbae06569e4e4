#include "data/replay_store.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "data/hiscore_table.h"
#include "data/language.h"
#include "platform/kit.h"

namespace {

// Round numbers stay far below where counting up could wrap; a larger one is no file of ours.
constexpr std::uint32_t kMaxRound = 0x7FFFFFFF;

std::string inFolder(const std::string& name) { return std::string(kReplayFolder) + "/" + name; }

std::string recentName(std::uint32_t round) {
    char name[64];
    std::snprintf(name, sizeof name, "Recent_%010u.rpl", round);
    return name;
}

// A ranking replay: the entry's list (0..2) and keys, and the round it is.
struct RankFile {
    int list = 0;
    std::int32_t score = 0, extra = 0;
    std::uint32_t round = 0;
    std::string name;
};

std::string rankName(int list, std::int32_t score, std::int32_t extra, std::uint32_t round) {
    char name[96];
    std::snprintf(name, sizeof name, "Rank%d_%d_%d_%u.rpl", list + 1, score, extra, round);
    return name;
}

// Names are taken only in the exact form the store writes them.
bool parseRecent(const std::string& name, std::uint32_t& round) {
    unsigned value = 0;
    return std::sscanf(name.c_str(), "Recent_%10u.rpl", &value) == 1 && value <= kMaxRound &&
           recentName(round = value) == name;
}

bool parseRank(const std::string& name, RankFile& out) {
    int list = 0;
    std::int32_t score = 0, extra = 0;
    unsigned round = 0;
    if (std::sscanf(name.c_str(), "Rank%d_%d_%d_%u.rpl", &list, &score, &extra, &round) != 4) return false;
    if (list < 1 || list > 3 || round > kMaxRound || rankName(list - 1, score, extra, round) != name)
        return false;
    out = {list - 1, score, extra, round, name};
    return true;
}

// What the folder holds now, and the number the next round takes.
struct Listing {
    std::vector<std::uint32_t> recent;  // ascending
    std::vector<RankFile> ranks;        // by round, oldest first
    std::vector<std::string> others;
    std::uint32_t next = 1;
};

Listing listStore() {
    Listing l;
    std::uint32_t highest = 0;
    for (const std::string& name : kit::listFolder(kReplayFolder)) {
        std::uint32_t round = 0;
        RankFile rank;
        if (parseRecent(name, round)) {
            l.recent.push_back(round);
        } else if (parseRank(name, rank)) {
            round = rank.round;
            l.ranks.push_back(std::move(rank));
        } else {
            l.others.push_back(name);
        }
        highest = std::max(highest, round);
    }
    std::sort(l.recent.begin(), l.recent.end());
    std::stable_sort(l.ranks.begin(), l.ranks.end(),
                     [](const RankFile& a, const RankFile& b) { return a.round < b.round; });
    l.next = std::min(highest, kMaxRound - 1) + 1;
    return l;
}

struct Keys {
    std::int32_t score, extra;
    bool operator==(const Keys&) const = default;
};
Keys entryKeys(int list, int place) {
    return {hiScoreTable.scores[list][place - 1], hiScoreTable.extras[list][place - 1]};
}

// The ranking replays of entry `place` of `list`: the files of its keys, and which of them is its
// own (entries of equal keys above it take the older ones).
const RankFile* fileOfEntry(const Listing& l, int list, int place) {
    const Keys keys = entryKeys(list, place);
    int above = 0;
    for (int p = 1; p < place; ++p) above += entryKeys(list, p) == keys;
    for (const RankFile& f : l.ranks)
        if (f.list == list && Keys{f.score, f.extra} == keys && above-- == 0) return &f;
    return nullptr;
}

// Keeps the newest rounds: every ring file below the kKeptRecentReplays highest goes.
void dropOldRounds(const std::vector<std::uint32_t>& recent) {
    for (std::size_t i = 0; i + kKeptRecentReplays < recent.size(); ++i)
        kit::removeFile(inFolder(recentName(recent[i])).c_str());
}

// Why a round could not be kept, by kit::FileFault; the path at fault is the format's %s.
constexpr const char* kCannotKeepReasons[] = {
    "%s に書き込めません",  // no fault named
    "%s がフォルダではありません", "%s がリンクか、ほかのユーザーのフォルダです",
    "%s がファイルではありません", "%s に書き込む権限がありません",
    "ディスクに空きがありません",  "%s は読み取り専用です",
    "%s に書き込めません",
};
static_assert(std::size(kCannotKeepReasons) == std::size_t(kit::FileFault::Other) + 1);

// Tells the player, in the words of the game's other save messages, that a round could not be
// kept and why; a fault already told this run is not told again.
void tellCannotKeep() {
    const kit::FileFailure failure = kit::lastFileFailure();
    const std::string reason = formatted(tr(kCannotKeepReasons[std::size_t(failure.fault)]),
                                         failure.where.c_str());
    const std::string text = formatted(tr("リプレイを保存できません。\n%s。"), reason.c_str());
    static std::string told;
    if (text == told) return;
    told = text;
    kit::messageBox(tr("セーブエラー"), text.c_str());
}

// Brings over the files of the layout that kept the rounds in 50 numbered places with their
// count in Index.dat, and the ranking replays by place.
void bringOverOldLayout(const Listing& l) {
    std::uint32_t count = 0;
    std::vector<unsigned char> index;
    const bool counted = kit::readFile("SaveData/Replays/Index.dat", index, 5) && index.size() == 4;
    if (counted)
        count = std::uint32_t(index[0]) | std::uint32_t(index[1]) << 8 | std::uint32_t(index[2]) << 16 |
                std::uint32_t(index[3]) << 24;
    for (const std::string& name : l.others) {
        int a = 0, b = 0;
        char tail = 0;
        std::vector<unsigned char> bytes;
        std::string newName;
        if (std::sscanf(name.c_str(), "Recent_%2d.rpl%c", &a, &tail) == 1 && name.size() == 13 && a >= 0 &&
            a < 50) {
            // Place a of a ring of `count` rounds holds round count-1-((count-1-a) mod 50); an
            // impossible count orders the places as they are numbered.
            std::uint32_t round = std::uint32_t(a);
            if (counted && count > std::uint32_t(a) && count <= kMaxRound)
                round = count - 1 - (count - 1 - std::uint32_t(a)) % kKeptRecentReplays;
            newName = recentName(round + 1);
        } else if (std::sscanf(name.c_str(), "Rank%1d_%2d.rpl%c", &a, &b, &tail) == 2 && name.size() == 12 &&
                   a >= 1 && a <= 3 && b >= 1 && b <= 10) {
            // Which entry a file is can be told only from a ranking that was read.
            if (hiScoresUnreadable()) continue;
            Replay replay;
            if (loadReplayFile(inFolder(name).c_str(), replay) == ReplayStatus::Ok &&
                replayMatchesRankEntry(replay, a - 1, b)) {
                const Keys keys = entryKeys(a - 1, b);
                newName = rankName(a - 1, keys.score, keys.extra, std::uint32_t(b));
            }
        } else {
            continue;
        }
        if (!newName.empty() &&
            (!kit::readFile(inFolder(name).c_str(), bytes, kMaxReplayBytes) ||
             !kit::writeFileAtomic(inFolder(newName).c_str(), bytes.data(), bytes.size())))
            continue;  // tried again at the next start
        kit::removeFile(inFolder(name).c_str());
    }
    kit::removeFile("SaveData/Replays/Index.dat");
}

}  // namespace

bool storeReplay(const std::vector<std::uint8_t>& file, int rankList, int rankPlace) {
    const Listing l = listStore();
    bool kept = kit::writeFileAtomic(inFolder(recentName(l.next)).c_str(), file.data(), file.size());
    if (kept && rankList >= 0 && rankList <= 2 && rankPlace >= 1 && rankPlace <= 10) {
        const Keys keys = entryKeys(rankList, rankPlace);
        kept = kit::writeFileAtomic(inFolder(rankName(rankList, keys.score, keys.extra, l.next)).c_str(),
                                    file.data(), file.size());
    }
    if (!kept) {
        tellCannotKeep();
        return false;
    }
    std::vector<std::uint32_t> recent = l.recent;
    recent.push_back(l.next);
    dropOldRounds(recent);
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
    const Listing l = listStore();
    if (l.recent.empty()) return ReplayStatus::Missing;
    return loadReplayFile(inFolder(recentName(l.recent.back())).c_str(), out);
}

std::string latestReplayPath() {
    const Listing l = listStore();
    return l.recent.empty() ? std::string() : inFolder(recentName(l.recent.back()));
}

ReplayStatus loadRankReplay(int rankList, int rankPlace, Replay& out) {
    if (rankList < 0 || rankList > 2 || rankPlace < 1 || rankPlace > 10) return ReplayStatus::Missing;
    const Listing l = listStore();
    const RankFile* file = fileOfEntry(l, rankList, rankPlace);
    if (!file) return ReplayStatus::Missing;
    Replay replay;
    const ReplayStatus status = loadReplayFile(inFolder(file->name).c_str(), replay);
    // A file whose round is not the entry's (renamed by hand) is never shown as the entry's.
    if (status == ReplayStatus::Ok && !replayMatchesRankEntry(replay, rankList, rankPlace))
        return ReplayStatus::Missing;
    if (status == ReplayStatus::Ok) out = std::move(replay);
    return status;
}

bool replayMatchesRankEntry(const Replay& replay, int rankList, int rankPlace) {
    if (replay.mode != rankList + 1) return false;
    const Keys keys = entryKeys(rankList, rankPlace);
    const ReplayResult& r = replay.result;
    if (keys.score != r.score) return false;
    switch (rankList) {
        case 0: return keys.extra == r.frames;
        case 1: return keys.extra == r.bestChain;
        default: return keys.extra == r.p1Wins;
    }
}

void dropUnrankedReplays() {
    const Listing l = listStore();
    std::vector<const RankFile*> held;
    for (int list = 0; list < 3; ++list)
        for (int place = 1; place <= 10; ++place)
            if (const RankFile* f = fileOfEntry(l, list, place)) held.push_back(f);
    for (const RankFile& f : l.ranks)
        if (std::find(held.begin(), held.end(), &f) == held.end()) kit::removeFile(inFolder(f.name).c_str());
}

void repairReplayStore() {
    Listing l = listStore();
    if (!l.others.empty()) {
        bringOverOldLayout(l);
        l = listStore();
    }
    dropOldRounds(l.recent);
    if (!hiScoresUnreadable()) dropUnrankedReplays();
}
