// The stored files: ranking (576 bytes), options with their check value, the key table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "support/stored_files_fixture.h"
#include "ui/input.h"

namespace {

using StoredFiles = StoredFilesFixture;

// One row holds the first pad's button, the second pad's button and the keyboard code, in that
// order. KeyFile compares the saved defaults with this text byte for byte, so spacing and the
// final line break count too.
std::string defaultKeyFile() {
    return "8 8 200\n4 4 205\n1 1 208\n2 2 203\n128 128 44\n16 16 45\n32 32 46\n128 128 30\n"
           "256 256 31\n512 512 32\n1024 1024 16\n2048 2048 17\n0 0 1\n8192 8192 57\n";
}

// Entries of one list from best to worst: (first key, second key).
void setList(int t, std::initializer_list<std::pair<int, int>> entries) {
    int i = 0;
    for (auto [first, second] : entries) {
        // List 2 ranks by extras before scores, so its first key goes into extras: {2, 9900}
        // becomes extras 2 and scores 9900. In the other lists {500, 50} becomes scores 500 and
        // extras 50.
        if (t == 2) {
            hiScoreTable.extras[t][i] = first;
            hiScoreTable.scores[t][i] = second;
        } else {
            hiScoreTable.scores[t][i] = first;
            hiScoreTable.extras[t][i] = second;
        }
        // Eleven bytes are the ten characters of a name and its terminating zero.
        std::memcpy(hiScoreTable.names[t][i], "ENTRY     ", 11);
        // The digit makes the ten names differ, so the check after an insertion can tell which
        // entry moved where. It stays a single digit because a list has ten places.
        hiScoreTable.names[t][i][5] = static_cast<char>('0' + i);
        ++i;
    }
}

TEST_F(StoredFiles, InsertResultRanksByTwoKeys) {
    struct Case {
        const char* what;
        int mode, score, second, wins;  // second: frames (endless) or longest chain (score attack)
        int expectedRank;
    };
    // A tie goes below the entry it equals: 500 with 50 frames matches the fifth entry and lands
    // at rank 6, while 51 frames take rank 5. In survival, 1 win with 99999 points stays below the
    // four entries with 4, 2, 2 and 2 wins, but passes {1, 100}, hence rank 5. Rank 0 means that
    // nothing was entered.
    const Case cases[] = {
        {"beats the best", 1, 9000, 100, 0, 1},
        {"equal to entry 4 goes after it", 1, 500, 50, 0, 6},
        {"same score, more frames ranks higher", 1, 500, 51, 0, 5},
        {"below all ten", 1, 10, 5, 0, 0},
        {"score attack uses the chain as second key", 2, 500, 2, 0, 6},
        {"survival: more wins beats more points", 3, 9000, 0, 3, 2},
        {"survival: fewer wins, more points", 3, 99999, 0, 1, 5},
        {"not a ranked mode", 4, 99999, 0, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from a new table keeps the previous case's rank and shifted entries out of this
        // one.
        hiScoreTable = HiScoreTable{};
        setList(0, {{900, 10},
                    {800, 10},
                    {700, 10},
                    {600, 10},
                    {500, 50},
                    {400, 10},
                    {300, 10},
                    {200, 10},
                    {100, 10},
                    {50, 10}});
        setList(1, {{900, 1},
                    {800, 1},
                    {700, 1},
                    {600, 1},
                    {500, 2},
                    {400, 1},
                    {300, 1},
                    {200, 1},
                    {100, 1},
                    {50, 1}});
        setList(2, {{4, 100},
                    {2, 9900},
                    {2, 500},
                    {2, 400},
                    {1, 100},
                    {1, 50},
                    {0, 900},
                    {0, 800},
                    {0, 10},
                    {0, 5}});
        gameSettings.mode = c.mode;
        gameSettings.resultScore = c.score;
        // Both fields get the same number because the mode decides which of them is the second
        // key: frames in mode 1, the chain in mode 2.
        gameSettings.resultFrames = c.second;
        gameSettings.maxChain = c.second;
        gameSettings.p1Wins = c.wins;
        const HiScoreTable before = hiScoreTable;
        insertResult();
        EXPECT_EQ(hiScoreTable.rankEntered, c.expectedRank);
        if (c.expectedRank == 0) {
            // The last four bytes are the rank, which is checked separately above. The rest of the
            // table must be unchanged when the result is not ranked.
            EXPECT_EQ(std::memcmp(&before, &hiScoreTable, sizeof before - 4), 0);
            continue;
        }
        // Modes 1 to 3 use lists 0 to 2, and ranks count from 1. Mode 3 at rank 2 is therefore
        // entry [2][1].
        const int t = c.mode - 1, at = c.expectedRank - 1;
        // A new entry carries ten blanks until setEntryName fills in the player's name.
        EXPECT_STREQ(hiScoreTable.names[t][at], "          ");
        for (int i = at + 1; i < 10; ++i) {  // the rest moved one place down
            EXPECT_EQ(hiScoreTable.scores[t][i], before.scores[t][i - 1]);
            EXPECT_STREQ(hiScoreTable.names[t][i], before.names[t][i - 1]);
        }
        // Wins decide the rank in survival but are still stored in extras, with the points in
        // scores. Swapping the two would go unnoticed by the rank check alone.
        if (c.mode == 3) {
            EXPECT_EQ(hiScoreTable.extras[t][at], c.wins);
            EXPECT_EQ(hiScoreTable.scores[t][at], c.score);
        }
    }
}

TEST_F(StoredFiles, FirstResultIntoEmptyList) {
    resetHiScores();
    gameSettings.mode = 1;
    gameSettings.resultScore = 1200;
    gameSettings.resultFrames = 3000;
    insertResult();
    EXPECT_EQ(hiScoreTable.rankEntered, 1);
    EXPECT_EQ(hiScoreTable.scores[0][0], 1200);
    EXPECT_EQ(hiScoreTable.extras[0][0], 3000);
    // This is the empty entry that was first before the insertion and has moved down one place.
    EXPECT_STREQ(hiScoreTable.names[0][1], kNoName);
    // A tie ranks below its equals, so 0 and 0 pass all the zero entries and fall off the end of
    // the list.
    gameSettings.resultScore = gameSettings.resultFrames = 0;
    insertResult();  // both keys 0 never enter a list of zeros
    EXPECT_EQ(hiScoreTable.rankEntered, 0);
}

TEST_F(StoredFiles, SetEntryNameOnlyForAnEnteredRank) {
    resetHiScores();
    gameSettings.mode = 2;
    // Mode 2 and rank 3 select names[1][2].
    hiScoreTable.rankEntered = 3;
    setEntryName("ABCDEFGHIJ");
    EXPECT_STREQ(hiScoreTable.names[1][2], "ABCDEFGHIJ");
    // The valid ranks are 1 to 10, so 0 and 11 test both edges.
    for (int bad : {0, 11, -1, 1000}) {  // a rank read from a damaged file writes nowhere
        hiScoreTable.rankEntered = bad;
        setEntryName("XXXXXXXXXX");
    }
    // Mode 5 has no list, so even the valid rank 1 must not lead to a write.
    gameSettings.mode = 5;
    hiScoreTable.rankEntered = 1;
    setEntryName("YYYYYYYYYY");
    // Neither the accepted name nor the empty-entry name contains X or Y, so finding one in the
    // thirty names means that a refused call wrote after all.
    for (auto& list : hiScoreTable.names)
        for (auto& name : list) EXPECT_FALSE(std::strchr(name, 'X') || std::strchr(name, 'Y'));
}

TEST_F(StoredFiles, RankingFileIsTheExact576Bytes) {
    resetHiScores();
    // The four bytes all differ, so the check on the file also fixes their order, lowest byte
    // first.
    hiScoreTable.scores[0][0] = 0x01020304;
    hiScoreTable.extras[2][9] = -2;
    std::memcpy(hiScoreTable.names[1][0], "          ", 11);  // blank names are saved as NO-NAME
    hiScoreTable.rankEntered = 7;
    saveHiScores();
    const std::string bytes = dir.read("SaveData/HiScore.dat");
    // The layout is 120 bytes of scores (3 lists of 10 four-byte numbers), 120 of extras, 330 of
    // names (30 times 11), 2 of padding and 4 for the rank: 576 in all.
    ASSERT_EQ(bytes.size(), 576u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x04\x03\x02\x01", 4));
    // List 2, entry 9 is number 29 counting from 0, so its extra starts at 120 + 116 = 236.
    EXPECT_EQ(bytes.substr(120 + 4 * 29, 4), std::string("\xfe\xff\xff\xff", 4));
    // The ten names of list 0 take 110 bytes, so the first name of list 1 starts at 350.
    EXPECT_EQ(bytes.substr(240 + 110, 11), std::string("NO-NAME   \0", 11));
    EXPECT_EQ(bytes.substr(570, 2), std::string("\0\0", 2));
    EXPECT_EQ(bytes.substr(572, 4), std::string("\x07\0\0\0", 4));

    // Clearing the table first proves that the values below come from the file.
    hiScoreTable = HiScoreTable{};
    loadHiScores();
    EXPECT_EQ(hiScoreTable.scores[0][0], 0x01020304);
    EXPECT_EQ(hiScoreTable.extras[2][9], -2);
    EXPECT_STREQ(hiScoreTable.names[1][0], kNoName);
    EXPECT_EQ(hiScoreTable.rankEntered, 7);
    EXPECT_TRUE(kit::headless::messageBoxes().empty());
}

TEST_F(StoredFiles, RankingFileDamage) {
    // Missing: an empty ranking, levels locked again, option file rewritten.
    gameSettings.comLevelUnlocked = 14;
    loadHiScores();
    EXPECT_STREQ(hiScoreTable.names[2][9], kNoName);
    EXPECT_EQ(gameSettings.comLevelUnlocked, 9);
    EXPECT_TRUE(dir.exists("SaveData/OptionData.dat"));

    // Short: the bytes present are read, the rest keep their values; names without their zero
    // byte are cut at ten characters.
    std::string names(576, 'Z');
    std::memcpy(names.data(), "\x05\0\0\0", 4);
    // After 240 bytes of scores and extras, 60 bytes of names remain: five whole names and 5 bytes
    // of the sixth. Entry 4 is thus the last one fully read, and entry 6 is untouched.
    dir.write("SaveData/HiScore.dat", names.substr(0, 300));
    // The rank sits at byte 572, past the cut, so this value has to survive the load.
    hiScoreTable.rankEntered = 4;
    loadHiScores();
    EXPECT_EQ(hiScoreTable.scores[0][0], 5);
    EXPECT_EQ(std::strlen(hiScoreTable.names[0][0]), 10u);
    EXPECT_EQ(std::strlen(hiScoreTable.names[0][4]), 10u);
    EXPECT_STREQ(hiScoreTable.names[0][6], kNoName);  // beyond the short file
    EXPECT_EQ(hiScoreTable.rankEntered, 4);
    EXPECT_TRUE(kit::headless::messageBoxes().empty());
}

TEST_F(StoredFiles, OptionCheckValue) {
    struct Case {
        const char* text;
        int fullScreen, showFps, level;
    };
    // The check value is the level XORed with the mask; this one belongs to level 12.
    const int good = 12 ^ kOptionCheckMask;
    const Case cases[] = {
        {"", 0, 1, 9},
        {"1 0 12 CHECK \n", 1, 0, 12},
        {"0 1 16 CHECK16 \n", 0, 1, 9},  // level out of range
        {"0 1 12 12345 \n", 0, 1, 9},    // check value does not match
        {"0 1 12", 0, 1, 9},             // no check value
        {"1 x", 1, 1, 9},                // garbage keeps the defaults
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Default settings before each load show which fields the file really changed. With "1 x"
        // the leading 1 is kept, while the other two fields stay at their defaults.
        gameSettings = GameSettings{};
        std::string text = c.text;
        // CHECK16 has to be replaced before CHECK, which is its prefix; otherwise the text would
        // get the value for level 12 followed by a stray 16. Level 16 gets its matching check
        // value, so only the range can be the reason for refusing it.
        if (auto at = text.find("CHECK16"); at != std::string::npos)
            text.replace(at, 7, std::to_string(16 ^ kOptionCheckMask));
        if (auto at = text.find("CHECK"); at != std::string::npos) text.replace(at, 5, std::to_string(good));
        dir.write("SaveData/OptionData.dat", text);
        loadOptions();
        EXPECT_EQ(gameSettings.fullScreen, c.fullScreen);
        EXPECT_EQ(gameSettings.showFps, c.showFps);
        EXPECT_EQ(gameSettings.comLevelUnlocked, c.level);
    }
    gameSettings.fullScreen = 1;
    gameSettings.showFps = 0;
    gameSettings.comLevelUnlocked = 13;
    saveOptions();
    EXPECT_EQ(dir.read("SaveData/OptionData.dat"), "1 0 13 " + std::to_string(13 ^ kOptionCheckMask) + " \n");
}

// The window's multiple has a file of its own; the option file is neither read nor written for it.
TEST_F(StoredFiles, WindowMultipleFile) {
    struct Case {
        const char* text;  // null: no file
        int scale;
    };
    // Only 2 and 3 are accepted here, with or without a line break. The other texts, and no file
    // at all, give 0.
    const Case cases[] = {{nullptr, 0}, {"2\n", 2},  {"3", 3},   {"0\n", 0},
                          {"4\n", 0},   {"-1\n", 0}, {"x2\n", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "no file");
        std::filesystem::remove_all(dir.path() / "SaveData");
        if (c.text) dir.write("SaveData/WindowScale.dat", c.text);
        gameSettings = GameSettings{};
        // A valid multiple is set beforehand, so a refused or absent file must actively put it
        // back to 0.
        gameSettings.windowScale = 2;
        loadWindowScale();
        EXPECT_EQ(gameSettings.windowScale, c.scale);
    }
    dir.write("SaveData/OptionData.dat", "1 0 9 14933 \n");
    gameSettings.windowScale = 3;
    saveWindowScale();
    EXPECT_EQ(dir.read("SaveData/WindowScale.dat"), "3\n");
    EXPECT_EQ(dir.read("SaveData/OptionData.dat"), "1 0 9 14933 \n");
    // The first case loaded without a file, and that attempt must not show up in the kit's list of
    // missing files.
    const std::vector<std::string> missing = kit::headless::missingFiles();
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "SaveData/WindowScale.dat"), 0)
        << "no file is the ordinary case, not a missing file";
}

TEST_F(StoredFiles, KeyFile) {
    InputState input;
    input.keyFilePath = "SaveData/keyData.dat";
    EXPECT_FALSE(input.loadKeyConfig());  // missing
    input.setDefaultKeyConfig();
    input.saveKeyConfig();
    EXPECT_EQ(dir.read("SaveData/keyData.dat"), defaultKeyFile());

    std::string changed = defaultKeyFile();
    // Seven characters, "8 8 200", are replaced and the line break after them stays. Three
    // different numbers reveal mixed-up columns, which the defaults cannot do because both pads
    // share a button.
    changed.replace(0, 7, "16 32 30");
    dir.write("SaveData/keyData.dat", changed);
    InputState loaded;
    loaded.keyFilePath = input.keyFilePath;
    ASSERT_TRUE(loaded.loadKeyConfig());
    EXPECT_EQ(loaded.keyConfig[0][COL_P1_PAD], 16);
    EXPECT_EQ(loaded.keyConfig[0][COL_P2_PAD], 32);
    EXPECT_EQ(loaded.keyConfig[0][COL_KEY], 30);

    std::string noFinalBreak = defaultKeyFile();
    noFinalBreak.pop_back();
    // The loader takes a complete file or none: too few rows are refused, and so is the full
    // default text lacking just its last line break.
    const std::string bad[] = {"", "8 8 200\n4 4 205\n", noFinalBreak, "garbage\n", std::string(500, '\0')};
    for (const std::string& text : bad) {
        dir.write("SaveData/keyData.dat", text);
        InputState s;
        s.keyFilePath = input.keyFilePath;
        // The length identifies the failing text, since one of them consists of zero bytes.
        EXPECT_FALSE(s.loadKeyConfig()) << text.size();
    }
}

TEST_F(StoredFiles, TriggeredHeldAndNewPadButton) {
    InputState in;
    in.setDefaultKeyConfig();
    in.keyConfig[6][COL_KEY] = 9999;  // an edited file with a key code beyond the table
    // key holds the current frame and prevKey the one before. Triggered needs a key that is down
    // now and was up before; held needs only down now.
    in.key[kit::KEY_Z] = 1;
    EXPECT_TRUE(in.triggered(ROW_A, 1));
    EXPECT_TRUE(in.triggered(ROW_A, 2));  // the keyboard counts for every pad
    in.prevKey[kit::KEY_Z] = 1;
    EXPECT_FALSE(in.triggered(ROW_A, 1));
    EXPECT_TRUE(in.held(ROW_A, 1));
    // Z has been down since the last frame, yet the button newly pressed on the second pad still
    // triggers: keyboard and pad are judged separately.
    in.pad[1] = 128;
    EXPECT_TRUE(in.triggered(ROW_A, 2));
    EXPECT_FALSE(in.triggered(ROW_EXIT, 1));  // no pad binding: key only
    // Row 6 has the key code beyond the table, which must count as not pressed.
    EXPECT_FALSE(in.triggered(6, 1));
    EXPECT_FALSE(in.held(6, 1));

    // Two buttons go down at once, 16 and 4, and a single one is returned: 4.
    in.pad[0] = 16 | 4;
    EXPECT_EQ(in.newPadButton(1), 4);
    in.prevPad[0] = 1;
    EXPECT_EQ(in.newPadButton(1), 0);  // something was already down last frame
    EXPECT_EQ(in.newPadButton(17), 0);
}

}  // namespace
