// Replays: the file format and its refusals, the kept files, and playing recorded rounds again
// (the rounds in tests/replays reproduce their recorded results; seeking lands on the same match
// as playing straight through).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "data/replay_file.h"
#include "data/replay_store.h"
#include "modes/replay_runner.h"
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
    ASSERT_EQ(loadReplayFile("SaveData/Replays/Recent_00.rpl", latest), ReplayStatus::Ok);
    EXPECT_EQ(latest.result.score, kKeptRecentReplays + 1) << "the oldest place is reused";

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

// The recorded rounds kept as regression cases.
std::vector<std::filesystem::path> recordedRounds() {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(RUNEPO_REPLAYS))
        if (e.path().extension() == ".rpl") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ReplayRunner, RecordedRoundsStillReproduceTheirResults) {
    const auto files = recordedRounds();
    ASSERT_GE(files.size(), 5u);
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        const auto bytes = readBytes(path);
        Replay replay;
        ASSERT_EQ(decodeReplay(bytes.data(), bytes.size(), replay), ReplayStatus::Ok);
        ReplayRunner runner;
        runner.start(replay, false);
        while (runner.step()) {
        }
        EXPECT_EQ(runner.result(), replay.result);
        EXPECT_TRUE(runner.matchesRecording());
    }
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

}  // namespace
