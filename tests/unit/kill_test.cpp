// Saves killed at random moments: a child process saves the ranking, the options and the key
// table over and over, each time a new version, and is killed (SIGKILL) after a random delay.
// After every kill each file is one whole version, old or new: none torn, empty or lost; the
// next start leaves no temporary file. The replay store likewise: a child plays round after
// round (each kept, some entering the ranking and their name entered), killed at any moment; after
// each kill and the next start, the kept rounds and the ranking's replays agree with the ranking.
// RUNEPO_KILL_ROUNDS sets the number of kills of each test (100).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "data/replay_store.h"
#include "field/field_rules.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "support/temp_workdir.h"
#include "ui/input.h"

namespace {

namespace fs = std::filesystem;

// Version v of each file, as the game writes it.
void setVersion(int v, InputState& input) {
    for (auto& list : hiScoreTable.names)
        for (char* name : list) std::snprintf(name, 11, "%-10s", "NO-NAME");
    hiScoreTable.scores[0][0] = v;
    hiScoreTable.extras[2][9] = v;
    gameSettings.fullScreen = v;
    input.setDefaultKeyConfig();
    input.keyConfig[ROW_A][COL_KEY] = v;
}

// Saves version after version until killed.
[[noreturn]] void saveForever(int first) {
    kit::headless::enable();
    kit::initialiseKit();
    InputState input;
    input.keyFilePath = "SaveData/keyData.dat";
    for (int v = first;; ++v) {
        setVersion(v, input);
        saveHiScores();
        saveOptions();
        input.saveKeyConfig();
    }
}

// Runs `work` (which never returns) in a child process and kills it: the first time once its files
// exist, later at any moment.
template <class Work>
void killAfterAWhile(int round, std::mt19937& random, Work work) {
    const pid_t child = ::fork();
    if (child == 0) work();
    ::usleep(round == 0 ? 200000 : std::uniform_int_distribution<useconds_t>(0, 30000)(random));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// The version a file holds when it is whole, else -1.
int rankingVersion(const std::string& bytes) {
    if (bytes.size() != kHiScoreFileSize) return -1;
    HiScoreTable table{};
    applyHiScoreBytes(table, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    InputState input;
    setVersion(table.scores[0][0], input);
    const auto expected = hiScoreBytes(hiScoreTable);
    return std::string(expected.begin(), expected.end()) == bytes ? table.scores[0][0] : -1;
}
int optionsVersion(const std::string& text) {
    int v = 0;
    if (std::sscanf(text.c_str(), "%d", &v) != 1) return -1;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%d 1 9 %d \n", v, 9 ^ kOptionCheckMask);
    return text == expected ? v : -1;
}
int keysVersion(const std::string& text) {
    const std::size_t line = text.find("\n128 128 ");
    if (line == std::string::npos) return -1;
    const int v = std::atoi(text.c_str() + line + 9);
    InputState input;
    setVersion(v, input);
    std::string expected;
    for (int row = 0; row < kStoredKeyRows; ++row)
        expected += std::to_string(input.keyConfig[row][COL_P1_PAD]) + " " +
                    std::to_string(input.keyConfig[row][COL_P2_PAD]) + " " +
                    std::to_string(input.keyConfig[row][COL_KEY]) + "\n";
    return text == expected ? v : -1;
}

int killRounds() {
    const char* rounds = std::getenv("RUNEPO_KILL_ROUNDS");
    return rounds ? std::atoi(rounds) : 100;
}

TEST(KillWhileSaving, EveryFileIsAWholeVersionAfterEveryKill) {
    const int kills = killRounds();
    TempWorkdir dir;
    fs::create_directory(dir.path() / "SaveData");
    std::mt19937 random(20261214);
    int first = 1, torn = 0, lost = 0, leftovers = 0;
    int held[3] = {0, 0, 0};  // the version each file held after the last round
    int cutShort = 0;         // kills that struck between writing a temporary file and renaming it
    for (int k = 0; k < kills; ++k) {
        killAfterAWhile(k, random, [&] { saveForever(first); });
        const int versions[] = {rankingVersion(dir.read("SaveData/HiScore.dat")),
                                optionsVersion(dir.read("SaveData/OptionData.dat")),
                                keysVersion(dir.read("SaveData/keyData.dat"))};
        for (int f = 0; f < 3; ++f) {
            const int v = versions[f];
            if (v < 0) ++torn;
            if (v >= 0 && v < held[f]) ++lost;  // a saved version went missing
            if (v >= 0) held[f] = v;
            if (v >= first) first = v + 1;
        }
        // The next start cleans what the kill left.
        for (const auto& entry : fs::directory_iterator(dir.path() / "SaveData"))
            if (entry.path().filename().string()[0] == '.') ++cutShort;
        kit::removeLeftoverTemporaries("SaveData");
        for (const auto& entry : fs::directory_iterator(dir.path() / "SaveData"))
            if (entry.path().filename().string()[0] == '.') ++leftovers;
    }
    std::printf(
        "kills: %d (%d during a save's temporary file), torn: %d, lost: %d, temporary files after "
        "restart: %d, versions written: %d\n",
        kills, cutShort, torn, lost, leftovers, first - 1);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(leftovers, 0);
}

// Round v of the endless mode: most rounds score higher than the ones before and enter the list,
// pushing the others down and off it, some tie with an earlier one (equal score and time), and
// every fourth enters nothing; the seed tells the round.
Replay roundOf(int v) {
    Replay r;
    r.mode = MODE_ENDLESS;
    r.seed = v;
    r.playFrames = 1;
    r.buttons[0] = {0};
    r.result = {v % 4 == 3 ? 10 : 10 * (v / 3), 0, v % 2, 0, ReplayOutcome::KnockedOut, 0, 0};
    return r;
}

// Plays round after round until killed: each round is kept; one that enters the ranking has its
// name entered (the ranking saved) right after, unless the kill strikes between.
[[noreturn]] void playForever(int first) {
    kit::headless::enable();
    kit::initialiseKit();
    gameSettings = GameSettings{};
    loadHiScores();
    gameSettings.mode = MODE_ENDLESS;
    for (int v = first;; ++v) {
        const Replay r = roundOf(v);
        gameSettings.resultScore = r.result.score;
        gameSettings.resultFrames = r.result.frames;
        insertResult();
        storeReplay(encodeReplay(r), 0, hiScoreTable.rankEntered);
        if (hiScoreTable.rankEntered != 0) saveHiScores();
    }
}

int countStartingWith(const std::vector<std::string>& names, const char* prefix) {
    return int(std::count_if(names.begin(), names.end(),
                             [&](const std::string& n) { return n.rfind(prefix, 0) == 0; }));
}

TEST(KillWhileSaving, TheKeptRoundsAndTheRankingsReplaysAgreeAfterEveryKill) {
    const int kills = killRounds();
    TempWorkdir dir;
    std::mt19937 random(20261215);
    int first = 1, latestSeen = 0, cutShort = 0;
    int torn = 0, lost = 0, outOfOrder = 0, tooMany = 0, withoutReplay = 0, shared = 0, leftOver = 0,
        temporaries = 0, entries = 0;
    for (int k = 0; k < kills; ++k) {
        killAfterAWhile(k, random, [&] { playForever(first); });

        // The next start: temporary files cleaned, the ranking read, the store repaired.
        for (const char* folder : {"SaveData", kReplayFolder}) {
            const auto names = kit::listFolder(folder);
            cutShort += countStartingWith(names, ".");
            kit::removeLeftoverTemporaries(folder);
            temporaries += countStartingWith(kit::listFolder(folder), ".");
        }
        hiScoreTable = HiScoreTable{};
        loadHiScores();
        repairReplayStore();

        // The rounds: whole, in the order played, the newest never older than before, 50 at most.
        const auto names = kit::listFolder(kReplayFolder);
        int previous = 0, newest = 0;
        for (const std::string& name : names) {
            if (name.rfind("Recent_", 0) != 0) continue;
            Replay r;
            if (loadReplayFile((std::string(kReplayFolder) + "/" + name).c_str(), r) != ReplayStatus::Ok) {
                ++torn;
                continue;
            }
            outOfOrder += r.seed <= previous;
            previous = newest = r.seed;
        }
        tooMany += countStartingWith(names, "Recent_") > kKeptRecentReplays;
        lost += newest < latestSeen;
        latestSeen = std::max(latestSeen, newest);
        first = latestSeen + 1;

        // The ranking: every entry a round made shows that round, each its own file, no file over.
        std::vector<int> seeds;
        for (int place = 1; place <= 10; ++place) {
            // A blank place (no round made it) has no replay; a round that scored 0 in some
            // frames does rank above the blanks, and has one.
            if (hiScoreTable.scores[0][place - 1] == 0 && hiScoreTable.extras[0][place - 1] == 0) continue;
            ++entries;
            Replay r;
            if (loadRankReplay(0, place, r) != ReplayStatus::Ok) {
                ++withoutReplay;
                continue;
            }
            shared += std::count(seeds.begin(), seeds.end(), r.seed) > 0;
            seeds.push_back(r.seed);
        }
        leftOver += countStartingWith(names, "Rank") - int(seeds.size());
    }
    std::printf(
        "kills: %d (%d during a save's temporary file), rounds played: %d, ranking entries checked: %d\n"
        "torn rounds: %d, rounds out of order: %d, newest round lost: %d, more than %d rounds: %d\n"
        "entries without their replay: %d, replays shared by two entries: %d, ranking replays left "
        "over: %d, temporary files after restart: %d\n",
        kills, cutShort, latestSeen, entries, torn, outOfOrder, lost, kKeptRecentReplays, tooMany,
        withoutReplay, shared, leftOver, temporaries);
    EXPECT_GT(latestSeen, 0) << "rounds were played";
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(tooMany, 0);
    EXPECT_EQ(withoutReplay, 0);
    EXPECT_EQ(shared, 0);
    EXPECT_EQ(leftOver, 0);
    EXPECT_EQ(temporaries, 0);
}

}  // namespace
