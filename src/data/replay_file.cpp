/*
 * Turns a recorded round into a byte image and back. One field list, bodyFields, runs with a
 * Writer to encode and a Reader to decode, so both keep the same order; the button runs come after
 * it. replayKeepsButtons decides on both sides whose runs are present, from fields that precede
 * them. decodeReplay checks the header, checksum, fields, ranges and runs in turn and returns a
 * status at the first failure.
 */
#include "data/replay_file.h"

#include <cstring>

#include "platform/kit.h"

namespace {

constexpr char kMagic[8] = {'R', 'U', 'N', 'E', 'P', 'O', 'R', 'P'};
constexpr std::size_t kHeaderSize = 20;
// A run's length is stored in two bytes, so longer holds are split: 70000 equal frames become runs
// of 65535 and 4465.
constexpr std::uint32_t kMaxRun = 0xFFFF;

// FNV-1a over the body: enough to tell a damaged file from a good one.
std::uint32_t checksum(const std::uint8_t* data, std::size_t size) {
    kit::Fnv1a hash;
    hash.add(data, size);
    return hash.value;
}

// Appends little-endian values to a vector it does not own, which must outlive it.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
    // Each returns true, like the reader's, so that one list of fields serves both.
    bool u8(std::uint8_t v) {
        out_.push_back(v);
        return true;
    }
    bool u16(std::uint32_t v) {
        for (int i = 0; i < 2; ++i) out_.push_back(std::uint8_t(v >> (8 * i)));
        return true;
    }
    bool u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out_.push_back(std::uint8_t(v >> (8 * i)));
        return true;
    }
    bool i32(std::int32_t v) { return u32(std::uint32_t(v)); }

private:
    std::vector<std::uint8_t>& out_;
};

// Reads the body; every read past its end leaves the reader failed.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool u8(std::uint8_t& v) {
        if (!take(1)) return false;
        v = data_[at_ - 1];
        return true;
    }
    bool u16(std::uint32_t& v) {
        if (!take(2)) return false;
        v = std::uint32_t(data_[at_ - 2]) | std::uint32_t(data_[at_ - 1]) << 8;
        return true;
    }
    bool u32(std::uint32_t& v) {
        if (!take(4)) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(data_[at_ - 4 + i]) << (8 * i);
        return true;
    }
    bool i32(std::int32_t& v) {
        std::uint32_t u = 0;
        if (!u32(u)) return false;
        v = std::int32_t(u);
        return true;
    }
    bool atEnd() const { return at_ == size_; }

private:
    // Compares with the bytes left rather than adding to at_, so a large n cannot overflow. After
    // success the wanted bytes lie just behind at_, which is why the callers index backwards.
    bool take(std::size_t n) {
        if (size_ - at_ < n) return false;
        at_ += n;
        return true;
    }
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The modes with a second field whose player may have buttons to keep.
bool twoFields(std::int32_t mode) { return mode >= 3 && mode <= 5; }

// The body's fixed fields in file order, written or read alike (`R` is a const Replay when
// writing); the buttons follow them.
template <class IO, class R>
bool bodyFields(IO& io, R& replay, std::uint8_t& outcome) {
    // The chain stops at the first failed read. Moving a field or changing its width shifts every
    // byte after it, so existing files would no longer decode.
    bool ok = io.i32(replay.mode) && io.u8(replay.abilitiesOn) && io.i32(replay.attackRate) &&
              io.i32(replay.blockPattern) && io.i32(replay.survivalWins) && io.i32(replay.seed) &&
              io.u32(replay.drawsAfterSetUp);
    for (auto& p : replay.players)
        ok = ok && io.i32(p.handicap) && io.u8(p.isCom) && io.i32(p.comLevel) && io.i32(p.character);
    auto& res = replay.result;
    return ok && io.i32(replay.startScore) && io.i32(replay.earlierFrames) && io.i32(replay.p1WinsBefore) &&
           io.i32(replay.p2WinsBefore) && io.i32(replay.bgmNumber) && io.u32(replay.playFrames) &&
           io.u32(replay.endedFrames) && io.i32(res.score) && io.i32(res.score2) && io.i32(res.frames) &&
           io.i32(res.bestChain) && io.u8(outcome) && io.i32(res.p1Wins) && io.i32(res.p2Wins);
}

bool inRange(std::int64_t value, std::int64_t low, std::int64_t high) {
    return value >= low && value <= high;
}

// Every field within what the game can record (see the limits in the header).
bool withinWhatTheGameRecords(const Replay& r) {
    bool ok = inRange(r.mode, 1, 5) && inRange(r.abilitiesOn, 0, 1) &&
              inRange(r.attackRate, kMinReplayAttackRate, kMaxReplayAttackRate) &&
              inRange(r.blockPattern, 0, kReplayPatternCount - 1) &&
              inRange(r.survivalWins, 0, kMaxReplayWins) && r.drawsAfterSetUp <= kMaxReplayDrawsAfterSetUp &&
              inRange(r.startScore, 0, kMaxReplayScore) &&
              inRange(r.earlierFrames, 0, kMaxReplayEarlierFrames) &&
              inRange(r.p1WinsBefore, 0, kMaxReplayWins) && inRange(r.p2WinsBefore, 0, kMaxReplayWins) &&
              inRange(r.bgmNumber, 0, kReplayTrackCount - 1) && r.playFrames <= kMaxReplayFrames &&
              r.endedFrames <= kMaxReplayFrames;
    for (const ReplayPlayer& p : r.players)
        ok = ok && inRange(p.handicap, -kMaxReplayHandicap, kMaxReplayHandicap) && inRange(p.isCom, 0, 1) &&
             inRange(p.comLevel, 0, kReplayComLevelCount - 1) &&
             inRange(p.character, 0, kReplayCharacterCount - 1);
    const ReplayResult& res = r.result;
    // Wins after the round may be one above the limit for wins before it: 999999 and one more
    // victory give 1000000.
    return ok && inRange(res.score, 0, kMaxReplayScore) && inRange(res.score2, 0, kMaxReplayScore) &&
           inRange(res.frames, 0, kMaxReplayFrames) && inRange(res.bestChain, 0, kMaxReplayChain) &&
           inRange(res.p1Wins, 0, kMaxReplayWins + 1) && inRange(res.p2Wins, 0, kMaxReplayWins + 1);
}

void writeButtons(Writer& w, const std::vector<std::uint8_t>& buttons) {
    // Equal neighbouring frames merge into (value, length) pairs. Buttons 0, 0, 0, 1 become (0, 3)
    // and (1, 1), stored as a count of 2 and two three-byte runs, ten bytes in all.
    std::vector<std::pair<std::uint8_t, std::uint32_t>> runs;
    for (std::uint8_t b : buttons) {
        if (!runs.empty() && runs.back().first == b && runs.back().second < kMaxRun)
            runs.back().second += 1;
        else
            runs.push_back({b, 1});
    }
    w.u32(std::uint32_t(runs.size()));
    for (const auto& [value, length] : runs) {
        w.u8(value);
        w.u16(length);
    }
}

bool readButtons(Reader& r, std::uint32_t frames, std::vector<std::uint8_t>& out) {
    std::uint32_t runCount = 0;
    // A run covers at least one frame, so more runs than frames cannot be right.
    if (!r.u32(runCount) || runCount > frames) return false;
    out.clear();
    // The caller has already held frames to kMaxReplayFrames, which bounds this reservation.
    out.reserve(frames);
    for (std::uint32_t i = 0; i < runCount; ++i) {
        std::uint8_t value = 0;
        std::uint32_t length = 0;
        if (!r.u8(value) || !r.u16(length)) return false;
        // Refuses empty runs, bits outside the five kept buttons and a run that would pass the
        // last frame, before anything is appended.
        if (length == 0 || (value & ~kAllReplayButtons) != 0 || out.size() + length > frames) return false;
        out.insert(out.end(), length, value);
    }
    // Runs that end early are refused too, so each frame of play has its byte.
    return out.size() == frames;
}

}  // namespace

bool replayKeepsButtons(const Replay& replay, int playerIndex) {
    // playerIndex must be 0 or 1. In a mode with one field, the second player's isCom does not
    // matter.
    if (playerIndex == 1 && !twoFields(replay.mode)) return false;
    return replay.players[playerIndex].isCom == 0;
}

// Checks nothing itself: each kept button list must hold exactly playFrames entries and the fields
// must be in range, or decodeReplay will refuse the image.
std::vector<std::uint8_t> encodeReplay(const Replay& replay) {
    std::vector<std::uint8_t> body;
    Writer w(body);
    // A byte copy, because bodyFields takes the outcome by reference as a plain byte.
    std::uint8_t outcome = std::uint8_t(replay.result.outcome);
    bodyFields(w, replay, outcome);
    for (int i = 0; i < 2; ++i)
        if (replayKeepsButtons(replay, i)) writeButtons(w, replay.buttons[i]);

    // The body is built first because the header carries its size and checksum.
    std::vector<std::uint8_t> file(kMagic, kMagic + sizeof kMagic);
    Writer h(file);
    h.u16(kReplayFormatVersion);
    h.u16(kRulesVersion);
    h.u32(std::uint32_t(body.size()));
    h.u32(checksum(body.data(), body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

ReplayStatus decodeReplay(const std::uint8_t* data, std::size_t size, Replay& out) {
    // The magic is tested before the header's length, so a short foreign file is NotAReplay, while
    // twelve bytes that begin with the magic are Truncated.
    if (!data || size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return ReplayStatus::NotAReplay;
    if (size < kHeaderSize) return ReplayStatus::Truncated;
    Reader h(data + sizeof kMagic, kHeaderSize - sizeof kMagic);
    std::uint32_t format = 0, rules = 0, bodySize = 0, sum = 0;
    // These four reads take exactly the twelve bytes known to be there, so their results need no
    // check.
    h.u16(format);
    h.u16(rules);
    h.u32(bodySize);
    h.u32(sum);
    // Versions come before the size and checksum, so a file of another version is reported as such
    // whatever its body holds.
    if (format != kReplayFormatVersion) return ReplayStatus::WrongFormat;
    if (rules != kRulesVersion) return ReplayStatus::WrongRules;
    if (bodySize > kMaxReplayBytes) return ReplayStatus::Corrupt;
    // size is at least kHeaderSize here, so the subtraction cannot wrap. With a stated body of 150
    // bytes, a 120-byte file has only 100 and is Truncated; one of 180 has 160 and is Corrupt.
    if (size - kHeaderSize < bodySize) return ReplayStatus::Truncated;
    if (size - kHeaderSize > bodySize) return ReplayStatus::Corrupt;
    const std::uint8_t* body = data + kHeaderSize;
    if (checksum(body, bodySize) != sum) return ReplayStatus::Corrupt;

    // Filled locally and moved to out at the very end, so a failure leaves the caller's replay as
    // it was.
    Replay replay;
    Reader r(body, bodySize);
    std::uint8_t outcome = 0;
    const bool ok = bodyFields(r, replay, outcome);
    // The outcome is checked as a number before it becomes an enum. The ranges must hold before
    // the buttons are read, since mode and isCom choose whose runs to expect and playFrames sets
    // their length.
    if (!ok || outcome >= kReplayOutcomeCount || !withinWhatTheGameRecords(replay))
        return ReplayStatus::Corrupt;
    replay.result.outcome = ReplayOutcome(outcome);
    for (int i = 0; i < 2; ++i)
        if (replayKeepsButtons(replay, i) && !readButtons(r, replay.playFrames, replay.buttons[i]))
            return ReplayStatus::Corrupt;
    // Bytes left after the last run mean the body does not match its own fields, even if the
    // checksum agrees.
    if (!r.atEnd()) return ReplayStatus::Corrupt;
    out = std::move(replay);
    return ReplayStatus::Ok;
}

namespace {

struct StatusText {
    const char* name;
    const char* message;
};
// Indexed by ReplayStatus, so the rows must follow the enum's order and a new status needs its row
// at the same position.
constexpr StatusText kStatusTexts[] = {
    {"ok", ""},
    {"missing", "リプレイがありません"},
    {"not-a-replay", "リプレイファイルではありません"},
    {"wrong-format", "リプレイの形式が違います"},
    {"wrong-rules", "ルールの版が違うため再生できません"},
    {"truncated", "リプレイファイルが途中で切れています"},
    {"corrupt", "リプレイファイルが壊れています"},
};
// Indexed by ReplayOutcome in the same way.
constexpr const char* kOutcomeNames[kReplayOutcomeCount] = {"quit",   "knocked-out", "time-up",     "p1-won",
                                                            "p2-won", "both-out",    "disconnected"};

}  // namespace

const char* replayStatusName(ReplayStatus status) { return kStatusTexts[int(status)].name; }
// Gives the Japanese line itself, not passed through tr; for Ok it is empty.
const char* replayStatusMessage(ReplayStatus status) { return kStatusTexts[int(status)].message; }
const char* replayOutcomeName(ReplayOutcome outcome) { return kOutcomeNames[int(outcome)]; }
