// Saves killed at random moments: a child process saves the ranking, the options and the key
// table over and over, each time a new version, and is killed (SIGKILL) after a random delay.
// After every kill each file is one whole version, old or new: none torn, empty or lost; the
// next start leaves no temporary file. RUNEPO_KILL_ROUNDS sets the number of kills (100).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "app/input.h"
#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "support/temp_workdir.h"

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

TEST(KillWhileSaving, EveryFileIsAWholeVersionAfterEveryKill) {
    const char* rounds = std::getenv("RUNEPO_KILL_ROUNDS");
    const int kills = rounds ? std::atoi(rounds) : 100;
    TempWorkdir dir;
    fs::create_directory(dir.path() / "SaveData");
    std::mt19937 random(20261214);
    int first = 1, torn = 0, lost = 0, leftovers = 0;
    int held[3] = {0, 0, 0};  // the version each file held after the last round
    int cutShort = 0;         // kills that struck between writing a temporary file and renaming it
    for (int k = 0; k < kills; ++k) {
        const pid_t child = ::fork();
        if (child == 0) saveForever(first);
        // The first round waits for the files to exist; later ones strike at any moment.
        ::usleep(k == 0 ? 200000 : std::uniform_int_distribution<useconds_t>(0, 30000)(random));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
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

}  // namespace
