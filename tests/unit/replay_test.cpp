// Replays: the file format and its refusals, the kept files, and playing recorded rounds again
// (the rounds in tests/replays reproduce their recorded results; seeking lands on the same match
// as playing straight through).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "data/hiscore_table.h"
#include "data/replay_file.h"
#include "data/replay_store.h"
#include "match/replay_runner.h"
#include "match/snapshot_ring.h"
#include "platform/headless.h"
#include "support/stored_files_fixture.h"

namespace {

Replay sampleReplay() {
    Replay r;
    r.mode = MODE_VERSUS;
    r.abilitiesOn = 1;
    r.attackRate = 120;
    r.blockPattern = 3;
    r.seed = 123456;
    r.drawsAfterSetUp = 2;
    r.players[0] = {2, 0, 5, 4};
    r.players[1] = {-1, 0, 7, 9};
    r.bgmNumber = 6;
    r.playFrames = 70000;  // longer than one run can hold
    r.endedFrames = 75;
    r.result = {22720, 12205, 3580, 4, ReplayOutcome::Player1Won, 1, 0};
    for (std::uint32_t f = 0; f < r.playFrames; ++f) {
        r.buttons[0].push_back(f < 66000 ? 0 : std::uint8_t(f % 7 == 0 ? BUTTON_LAUNCH : BUTTON_LEFT));
        r.buttons[1].push_back(std::uint8_t((f / 30) % 2 ? BUTTON_RIGHT | BUTTON_RISE : 0));
    }
    return r;
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReplayFile, RoundTripsWithTheButtonsRunLengthCoded) {
    const Replay original = sampleReplay();
    const std::vector<std::uint8_t> file = encodeReplay(original);
    // 70,000 frames of two players fit in a few kilobytes.
    EXPECT_LT(file.size(), 12000u);
    Replay back;
    ASSERT_EQ(decodeReplay(file.data(), file.size(), back), ReplayStatus::Ok);
    EXPECT_EQ(back, original);

    // A COM's buttons and a one-field mode's second player are not kept.
    Replay com = original;
    com.mode = MODE_FREE_COM;
    com.players[1].isCom = 1;
    com.buttons[1].clear();
    const auto comFile = encodeReplay(com);
    ASSERT_EQ(decodeReplay(comFile.data(), comFile.size(), back), ReplayStatus::Ok);
    EXPECT_EQ(back, com);
    EXPECT_LT(comFile.size(), file.size());
}

TEST(ReplayFile, RefusesWhatItCannotPlay) {
    const std::vector<std::uint8_t> good = encodeReplay(sampleReplay());
    auto changed = [&](std::size_t at, std::uint8_t value) {
        auto bytes = good;
        bytes[at] = value;
        return bytes;
    };
    auto cut = [&](std::size_t size) { return std::vector<std::uint8_t>(good.begin(), good.begin() + size); };
    std::vector<std::uint8_t> withTail = good;
    withTail.push_back(0);
    std::mt19937 noise(7);
    std::vector<std::uint8_t> garbage(600);
    for (auto& b : garbage) b = std::uint8_t(noise());

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        ReplayStatus expected;
    };
    const Case cases[] = {
        {"empty", {}, ReplayStatus::NotAReplay},
        {"garbage", garbage, ReplayStatus::NotAReplay},
        {"a picture", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0}, ReplayStatus::NotAReplay},
        {"magic alone", cut(8), ReplayStatus::Truncated},
        {"cut in the header", cut(15), ReplayStatus::Truncated},
        {"cut in the body", cut(60), ReplayStatus::Truncated},
        {"last byte missing", cut(good.size() - 1), ReplayStatus::Truncated},
        {"bytes after the end", withTail, ReplayStatus::Corrupt},
        {"newer format", changed(8, kReplayFormatVersion + 1), ReplayStatus::WrongFormat},
        {"other rules", changed(10, kRulesVersion + 1), ReplayStatus::WrongRules},
        {"damaged body", changed(40, good[40] ^ 0x10), ReplayStatus::Corrupt},
        {"damaged checksum", changed(16, good[16] ^ 1), ReplayStatus::Corrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Replay out;
        out.seed = 99;
        EXPECT_EQ(decodeReplay(c.bytes.data(), c.bytes.size(), out), c.expected);
        EXPECT_EQ(out.seed, 99) << "a refused file leaves the target alone";
        EXPECT_STRNE(replayStatusMessage(c.expected), "");
    }
}

// Fields a file can hold but the game never records: each alone, under a good checksum, makes the
// file damaged; the largest values the game can record still play and count without overflow.
TEST(ReplayFile, RefusesFieldsTheGameCannotRecord) {
    struct Case {
        const char* what;
        void (*change)(Replay&);
    };
    const Case cases[] = {
        {"p1WinsBefore", [](Replay& r) { r.p1WinsBefore = INT_MAX; }},
        {"p2WinsBefore", [](Replay& r) { r.p2WinsBefore = INT_MAX; }},
        {"negative wins", [](Replay& r) { r.p1WinsBefore = -1; }},
        {"startScore", [](Replay& r) { r.startScore = INT_MAX; }},
        {"earlierFrames", [](Replay& r) { r.earlierFrames = INT_MAX; }},
        {"attackRate", [](Replay& r) { r.attackRate = INT_MAX; }},
        {"attackRate 0", [](Replay& r) { r.attackRate = 0; }},
        {"survivalWins", [](Replay& r) { r.survivalWins = INT_MAX; }},
        {"abilitiesOn", [](Replay& r) { r.abilitiesOn = 2; }},
        {"blockPattern", [](Replay& r) { r.blockPattern = 7; }},
        {"bgmNumber", [](Replay& r) { r.bgmNumber = -1; }},
        {"drawsAfterSetUp", [](Replay& r) { r.drawsAfterSetUp = kMaxReplayFrames; }},
        {"handicap", [](Replay& r) { r.players[0].handicap = INT_MIN; }},
        {"isCom", [](Replay& r) { r.players[1].isCom = 3; }},
        {"comLevel", [](Replay& r) { r.players[1].comLevel = 17; }},
        {"the random character", [](Replay& r) { r.players[0].character = 11; }},
        {"result score", [](Replay& r) { r.result.score = INT_MAX; }},
        {"result score2", [](Replay& r) { r.result.score2 = -5; }},
        {"result frames", [](Replay& r) { r.result.frames = INT_MAX; }},
        {"result bestChain", [](Replay& r) { r.result.bestChain = INT_MAX; }},
        {"result p1Wins", [](Replay& r) { r.result.p1Wins = INT_MAX; }},
        {"result p2Wins", [](Replay& r) { r.result.p2Wins = INT_MIN; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Replay r = sampleReplay();
        c.change(r);
        const auto file = encodeReplay(r);
        Replay out;
        EXPECT_EQ(decodeReplay(file.data(), file.size(), out), ReplayStatus::Corrupt);
    }

    // The largest survival run the game can record plays and counts on without overflow (the
    // sanitized build stops at any signed overflow).
    Replay most = sampleReplay();
    most.mode = MODE_SURVIVAL;
    most.players[1].isCom = 1;
    most.buttons[1].clear();
    most.attackRate = kMaxReplayAttackRate;
    most.survivalWins = most.p1WinsBefore = kMaxReplayWins;
    most.p2WinsBefore = 0;
    most.startScore = kMaxReplayScore;
    most.earlierFrames = kMaxReplayEarlierFrames;
    most.result = {kMaxReplayScore,
                   kMaxReplayScore,
                   int(most.playFrames),
                   kMaxReplayChain,
                   ReplayOutcome::Player1Won,
                   kMaxReplayWins + 1,
                   0};
    const auto file = encodeReplay(most);
    Replay back;
    ASSERT_EQ(decodeReplay(file.data(), file.size(), back), ReplayStatus::Ok);
    ReplayRunner runner;
    runner.start(back, false);
    for (int i = 0; i < 600 && runner.step(); ++i) {
    }
    EXPECT_GE(runner.result().score, kMaxReplayScore);
}

using ReplayStore = StoredFilesFixture;

Replay endlessRound(int score, int frames) {
    Replay r;
    r.mode = MODE_ENDLESS;
    r.playFrames = 1;
    r.buttons[0] = {0};
    r.result = {score, 0, frames, 0, ReplayOutcome::KnockedOut, 0, 0};
    return r;
}

TEST_F(ReplayStore, KeepsTheLastFiftyAndEachStandingRankingEntry) {
    for (int n = 1; n <= kKeptRecentReplays + 2; ++n) storeReplay(encodeReplay(endlessRound(n, n)), -1, 0);
    Replay latest;
    ASSERT_EQ(loadLatestReplay(latest), ReplayStatus::Ok);
    EXPECT_EQ(latest.result.score, kKeptRecentReplays + 2);
    const auto files = kit::listFolder(kReplayFolder);
    ASSERT_EQ(files.size(), std::size_t(kKeptRecentReplays)) << "the oldest rounds went";
    ASSERT_EQ(loadReplayFile((std::string(kReplayFolder) + "/" + files.front()).c_str(), latest),
              ReplayStatus::Ok);
    EXPECT_EQ(latest.result.score, 3);

    // Two results entering place 1 of the endless list: the first moves down to place 2.
    hiScoreTable.scores[0][0] = 500;
    hiScoreTable.extras[0][0] = 40;
    storeReplay(encodeReplay(endlessRound(500, 40)), 0, 1);
    hiScoreTable.scores[0][1] = 500;
    hiScoreTable.extras[0][1] = 40;
    hiScoreTable.scores[0][0] = 900;
    hiScoreTable.extras[0][0] = 70;
    storeReplay(encodeReplay(endlessRound(900, 70)), 0, 1);
    Replay entry;
    ASSERT_EQ(loadRankReplay(0, 1, entry), ReplayStatus::Ok);
    EXPECT_EQ(entry.result.score, 900);
    ASSERT_EQ(loadRankReplay(0, 2, entry), ReplayStatus::Ok);
    EXPECT_EQ(entry.result.score, 500);
    EXPECT_EQ(loadRankReplay(0, 3, entry), ReplayStatus::Missing);
    EXPECT_EQ(loadRankReplay(1, 1, entry), ReplayStatus::Missing);

    // A ranking reset (or edited) so that the entry no longer is that round: no replay.
    hiScoreTable.scores[0][0] = 0;
    EXPECT_EQ(loadRankReplay(0, 1, entry), ReplayStatus::Missing);
}

std::vector<std::string> replayFolder() { return kit::listFolder(kReplayFolder); }

// Ten endless entries, each with its round kept, then a better round: its replay is kept and the
// ranking in memory has it at place 1, but the game ends before the name is entered (a crash, the
// window closed). The next start shows every saved entry its own replay, and no file is left over.
TEST_F(ReplayStore, TheRankingAndItsReplaysAgreeWhenTheGameEndsBeforeTheName) {
    gameSettings.mode = MODE_ENDLESS;
    auto play = [](int score, int frames) {
        gameSettings.resultScore = score;
        gameSettings.resultFrames = frames;
        insertResult();
        return storeReplay(encodeReplay(endlessRound(score, frames)), 0, hiScoreTable.rankEntered);
    };
    for (int v = 1; v <= 10; ++v) {
        ASSERT_TRUE(play(100 * v, v));
        saveHiScores();
    }
    ASSERT_TRUE(play(5000, 77));
    EXPECT_EQ(hiScoreTable.rankEntered, 1);

    hiScoreTable = HiScoreTable{};
    loadHiScores();
    repairReplayStore();
    EXPECT_EQ(hiScoreTable.scores[0][0], 1000);
    for (int place = 1; place <= 10; ++place) {
        SCOPED_TRACE(place);
        Replay entry;
        ASSERT_EQ(loadRankReplay(0, place, entry), ReplayStatus::Ok);
        EXPECT_EQ(entry.result.score, 100 * (11 - place));
    }
    const auto files = replayFolder();
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [](const std::string& f) { return f.rfind("Rank", 0) == 0; }),
              10);
    Replay latest;
    ASSERT_EQ(loadLatestReplay(latest), ReplayStatus::Ok);
    EXPECT_EQ(latest.result.score, 5000) << "the round itself is still the latest";
}

// A store that cannot keep rounds says so once, with the reason, and writes nowhere else; what is
// left of the older index (a damaged count, a folder in place of a file) does not stop it.
TEST_F(ReplayStore, AStoreThatCannotKeepRoundsSaysWhyOnce) {
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* reason;
        bool needsRoot = false;
    };
    const Case cases[] = {
        {"Replays is a file", [&] { dir.write("SaveData/Replays", "x"); },
         "SaveData/Replays がフォルダではありません"},
        {"Replays is a link to /",
         [&] { std::filesystem::create_directory_symlink("/", dir.path() / "SaveData/Replays"); },
         "SaveData/Replays がリンクか、ほかのユーザーのフォルダです"},
        {"the disk is full", [] { kit::headless::setWriteFault(ENOSPC); }, "ディスクに空きがありません"},
        {"Replays of another user",
         [&] {
             std::filesystem::create_directories(dir.path() / "SaveData/Replays");
             ASSERT_EQ(::chown((dir.path() / "SaveData/Replays").c_str(), 65534, 65534), 0);
         },
         "SaveData/Replays がリンクか、ほかのユーザーのフォルダです", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) continue;
        std::filesystem::remove_all(dir.path() / "SaveData");
        std::filesystem::create_directories(dir.path() / "SaveData");
        c.plant();
        const std::size_t before = kit::headless::messageBoxes().size();
        EXPECT_FALSE(storeReplay(encodeReplay(endlessRound(10, 1)), -1, 0));
        EXPECT_FALSE(storeReplay(encodeReplay(endlessRound(20, 2)), -1, 0));
        kit::headless::setWriteFault(0);
        ASSERT_EQ(kit::headless::messageBoxes().size(), before + 1) << "said once";
        const std::string& said = kit::headless::messageBoxes().back();
        EXPECT_NE(said.find("リプレイを保存できません"), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    }
    EXPECT_FALSE(std::filesystem::exists("/Recent_00.rpl"));
    EXPECT_FALSE(std::filesystem::exists("/Recent_0000000001.rpl"));

    const std::string impossible = std::string("\xFF\xFF\xFF\xFF");
    const struct {
        const char* what;
        std::function<void()> plant;
    } leftovers[] = {
        {"an index holding 0xFFFFFFFF", [&] { dir.write("SaveData/Replays/Index.dat", impossible); }},
        {"an index that is a folder",
         [&] { std::filesystem::create_directories(dir.path() / "SaveData/Replays/Index.dat"); }},
        {"a round's file that is a folder",
         [&] { std::filesystem::create_directories(dir.path() / "SaveData/Replays/Recent_00.rpl"); }},
    };
    for (const auto& l : leftovers) {
        SCOPED_TRACE(l.what);
        std::filesystem::remove_all(dir.path() / "SaveData");
        l.plant();
        repairReplayStore();
        const std::size_t before = kit::headless::messageBoxes().size();
        for (int n = 1; n <= 3; ++n) ASSERT_TRUE(storeReplay(encodeReplay(endlessRound(n, n)), -1, 0));
        Replay latest;
        ASSERT_EQ(loadLatestReplay(latest), ReplayStatus::Ok);
        EXPECT_EQ(latest.result.score, 3);
        EXPECT_EQ(kit::headless::messageBoxes().size(), before);
    }
}

// A store kept in the older layout (a ring of 50 numbered places with its count in Index.dat, the
// ranking's replays by place) is brought over at start: the newest round stays the latest, an
// entry keeps its replay, and a file that matches no entry goes.
TEST_F(ReplayStore, AStoreOfTheOlderLayoutIsBroughtOver) {
    for (int slot = 0; slot < 50; ++slot)
        dir.write("SaveData/Replays/Recent_" + std::string(slot < 10 ? "0" : "") + std::to_string(slot) +
                      ".rpl",
                  [&] {
                      const auto f = encodeReplay(endlessRound(slot, slot));
                      return std::string(f.begin(), f.end());
                  }());
    dir.write("SaveData/Replays/Index.dat", std::string("\x3C\0\0\0", 4));  // 60 rounds: slot 9 is the newest
    hiScoreTable.scores[0][0] = 700;
    hiScoreTable.extras[0][0] = 30;
    const auto entry = encodeReplay(endlessRound(700, 30));
    dir.write("SaveData/Replays/Rank1_01.rpl", std::string(entry.begin(), entry.end()));
    dir.write("SaveData/Replays/Rank1_02.rpl", std::string(entry.begin(), entry.end()));  // not place 2's
    repairReplayStore();

    Replay r;
    ASSERT_EQ(loadLatestReplay(r), ReplayStatus::Ok);
    EXPECT_EQ(r.result.score, 9);
    ASSERT_EQ(loadRankReplay(0, 1, r), ReplayStatus::Ok);
    EXPECT_EQ(r.result.score, 700);
    const auto files = replayFolder();
    EXPECT_EQ(files.size(), 51u);
    EXPECT_EQ(std::count(files.begin(), files.end(), "Index.dat"), 0);
    ASSERT_TRUE(storeReplay(encodeReplay(endlessRound(1234, 5)), -1, 0));
    ASSERT_EQ(loadLatestReplay(r), ReplayStatus::Ok);
    EXPECT_EQ(r.result.score, 1234);
    EXPECT_EQ(replayFolder().size(), 51u) << "the oldest round went";
}

// The recorded rounds kept as regression cases.
std::vector<std::filesystem::path> recordedRounds() {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(RUNEPO_REPLAYS))
        if (e.path().extension() == ".rpl") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Hands each recorded round, decoded, to `check` (under the file's name).
void forEachRecordedRound(const std::function<void(const Replay&)>& check) {
    const auto files = recordedRounds();
    ASSERT_GE(files.size(), 5u);
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        const auto bytes = readBytes(path);
        Replay replay;
        ASSERT_EQ(decodeReplay(bytes.data(), bytes.size(), replay), ReplayStatus::Ok);
        check(replay);
    }
}

TEST(ReplayRunner, RecordedRoundsStillReproduceTheirResults) {
    forEachRecordedRound([](const Replay& replay) {
        ReplayRunner runner;
        runner.start(replay, false);
        while (runner.step()) {
        }
        EXPECT_EQ(runner.result(), replay.result);
        EXPECT_TRUE(runner.matchesRecording());
    });
}

// Seeking to the end, back to the start and to a point in between, then playing on, reaches the
// same match at each of three frames as playing straight through.
TEST(ReplayRunner, SeekingLandsOnTheSameMatchAsPlayingThrough) {
    const auto files = recordedRounds();
    ASSERT_FALSE(files.empty());
    const auto bytes = readBytes(files.back());
    Replay replay;
    ASSERT_EQ(decodeReplay(bytes.data(), bytes.size(), replay), ReplayStatus::Ok);

    ReplayRunner straight;
    straight.start(replay, false);
    const int total = straight.totalFrames();
    ASSERT_GT(total, 3 * ReplayRunner::kSnapshotFrames);
    const int points[3] = {total / 5 + 7, total / 2 + 1, total - 3};
    std::vector<field::MatchState> expected;
    for (int p : points) {
        while (straight.frame() < p) straight.step();
        expected.push_back(straight.round.save());
    }

    ReplayRunner seeking;
    seeking.start(replay, false);
    seeking.prepareSnapshots();
    EXPECT_EQ(seeking.frame(), 0);
    seeking.seek(total);
    EXPECT_EQ(seeking.frame(), total);
    seeking.seek(0);
    seeking.seek(points[0] / 2 + 13);  // between snapshots, before the first point
    for (std::size_t i = 0; i < 3; ++i) {
        while (seeking.frame() < points[i]) seeking.step();
        const field::MatchState got = seeking.round.save();
        SCOPED_TRACE(points[i]);
        EXPECT_TRUE(got.fields == expected[i].fields);
        EXPECT_TRUE(got.com == expected[i].com);
        EXPECT_TRUE(got.random.generator == expected[i].random.generator);
        EXPECT_EQ(got.playFrame, expected[i].playFrame);
    }
    // A seek backwards from the end lands exactly on the frame asked for.
    seeking.seek(points[1]);
    EXPECT_EQ(seeking.frame(), points[1]);
    EXPECT_TRUE(seeking.round.save().fields == expected[1].fields);
}

// A match resumed from a snapshot holds, frame for frame, the checksum of the match played straight
// through, in every recorded round.
TEST(ReplayRunner, ASnapshotResumesTheSameChecksums) {
    forEachRecordedRound([](const Replay& replay) {
        ReplayRunner straight;
        straight.start(replay, false);
        std::vector<std::uint32_t> sums{field::checksum(straight.round.save())};
        while (straight.step()) sums.push_back(field::checksum(straight.round.save()));

        ReplayRunner resumed;
        resumed.start(replay, false);
        resumed.prepareSnapshots();
        const int total = resumed.totalFrames();
        for (int from : {total - 1, total / 2 + 5, 1}) {
            resumed.seek(from);
            ASSERT_EQ(resumed.frame(), from);
            int differing = 0;
            do {
                if (field::checksum(resumed.round.save()) != sums[std::size_t(resumed.frame())]) ++differing;
            } while (resumed.step());
            EXPECT_EQ(differing, 0) << "resumed at " << from;
        }
    });
}

// The ring finds the latest state at or before a frame (or the nearest one, the oldest for a frame
// that has left it), gives up its oldest states once full, and drops the states after a frame
// saved again.
TEST(SnapshotRing, FindsTheLatestAtOrBeforeAcrossTheWrap) {
    SnapshotRing<int> ring(3);
    int kept = -1;
    EXPECT_EQ(ring.latestAtOrBefore(100), nullptr);
    EXPECT_EQ(ring.nearest(100, kept), nullptr);
    for (int frame = 0; frame <= 50; frame += 10) ring.save(frame, frame * 2);  // keeps 30, 40, 50
    ASSERT_EQ(ring.size(), 3u);
    EXPECT_EQ(ring.oldestFrame(), 30);
    const struct {
        int frame, latest, nearestFrame;
    } lookups[] = {{29, -1, 30}, {30, 60, 30},  {39, 60, 30},  {40, 80, 40},
                   {49, 80, 40}, {50, 100, 50}, {999, 100, 50}};
    for (const auto& l : lookups) {
        SCOPED_TRACE(l.frame);
        const int* found = ring.latestAtOrBefore(l.frame);
        EXPECT_EQ(found ? *found : -1, l.latest);
        const int* near = ring.nearest(l.frame, kept);
        ASSERT_NE(near, nullptr);
        EXPECT_EQ(kept, l.nearestFrame);
        EXPECT_EQ(*near, l.nearestFrame * 2);
    }
    ring.save(40, 7);  // the match went back to 40: 50 belongs to the course it left
    EXPECT_EQ(ring.size(), 2u);
    EXPECT_EQ(ring.newestFrame(), 40);
    EXPECT_EQ(*ring.latestAtOrBefore(60), 7);
    ring.save(45, 9);
    ring.save(47, 11);  // full again: 30 gives way
    EXPECT_EQ(ring.oldestFrame(), 40);
    EXPECT_EQ(*ring.latestAtOrBefore(46), 9);
    EXPECT_EQ(ring.latestAtOrBefore(39), nullptr);
}

}  // namespace
