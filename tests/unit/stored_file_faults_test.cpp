// Stored files under faults: huge files read only as far as they matter, a ranking that could
// not be read never replaced, read-only files and links respected, temporary files of an earlier
// crash cleaned, the display options kept when the ranking is missing, and the random draw of a
// huge bound.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>

#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "data/music_choice.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "support/stored_files_fixture.h"
#include "ui/input.h"

namespace {

namespace fs = std::filesystem;

class StoredFileFaults : public StoredFilesFixture {
protected:
    // A sparse file of `size` bytes that starts with `head`.
    void writeSparse(const std::string& relative, const std::string& head, off_t size) {
        dir.write(relative, head);
        ASSERT_EQ(::truncate((dir.path() / relative).c_str(), size), 0);
    }
    // Runs `check` in a child process without root's right to read and write anything; true when
    // it returned true there. That user owns the working folder meanwhile, as a player owns theirs.
    bool asOrdinaryUser(const std::function<bool()>& check) {
        const bool root = ::geteuid() == 0;
        auto giveTo = [&](uid_t user) {
            ::lchown(dir.path().c_str(), user, user);
            for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
                ::lchown(entry.path().c_str(), user, user);
        };
        if (root) giveTo(65534);
        const pid_t child = ::fork();
        if (child == 0) {
            if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
            ::_exit(check() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (root) giveTo(0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

std::string rankingWithFirstScore(int score) {
    HiScoreTable table{};
    table.scores[0][0] = score;
    for (auto& list : table.names)
        for (char* name : list) std::memcpy(name, kNoName, 11);
    const auto bytes = hiScoreBytes(table);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(StoredFileFaults, HugeStoredFilesAreReadOnlyAsFarAsTheyMatter) {
    constexpr off_t kHuge = off_t(64) << 30;  // 64 GiB, sparse
    writeSparse("SaveData/HiScore.dat", rankingWithFirstScore(4321), kHuge);
    writeSparse("SaveData/OptionData.dat", "1 0 12 " + std::to_string(12 ^ kOptionCheckMask) + " \n", kHuge);
    writeSparse("OreBgm/OreBgmConfig.dat", "-1\n2500\n-1\n-1\n-1\n", kHuge);
    writeSparse("SaveData/keyData.dat",
                "8 8 200\n4 4 205\n1 1 208\n2 2 203\n16 128 44\n128 16 45\n32 32 46\n128 128 30\n"
                "256 256 31\n512 512 32\n1024 1024 16\n2048 2048 17\n0 0 1\n8192 8192 57\n",
                kHuge);

    loadHiScores();
    EXPECT_EQ(hiScoreTable.scores[0][0], 4321);
    loadOptions();
    EXPECT_EQ(gameSettings.fullScreen, 1);
    EXPECT_EQ(gameSettings.comLevelUnlocked, 12);
    EXPECT_EQ(readUserMusicConfig()[1], 2500);
    InputState input;
    input.keyFilePath = "SaveData/keyData.dat";
    EXPECT_TRUE(input.loadKeyConfig());
    EXPECT_EQ(input.keyConfig[ROW_A][COL_P1_PAD], 16);
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(kit::readFile("SaveData/HiScore.dat", bytes, 576));
    EXPECT_EQ(bytes.size(), 576u);
}

TEST_F(StoredFileFaults, AMissingRankingKeepsTheDisplayOptionsAndLowersOnlyTheLevel) {
    dir.write("SaveData/OptionData.dat", "1 0 14 " + std::to_string(14 ^ kOptionCheckMask) + " \n");
    loadHiScores();
    loadOptions();
    EXPECT_EQ(gameSettings.fullScreen, 1);
    EXPECT_EQ(gameSettings.showFps, 0);
    EXPECT_EQ(gameSettings.comLevelUnlocked, 9);
    EXPECT_EQ(dir.read("SaveData/OptionData.dat"), "1 0 9 " + std::to_string(9 ^ kOptionCheckMask) + " \n");
}

TEST_F(StoredFileFaults, AnUnreadableRankingIsNeverReplacedByAnEmptyOne) {
    const std::string kept = rankingWithFirstScore(9999);
    dir.write("SaveData/HiScore.dat", kept);
    ::chmod((dir.path() / "SaveData/HiScore.dat").c_str(), 0200);
    EXPECT_TRUE(asOrdinaryUser([] {
        loadHiScores();
        saveHiScores();
        const auto& boxes = kit::headless::messageBoxes();
        return boxes.size() == 2 && boxes[0].rfind("ロードエラー", 0) == 0 &&
               boxes[1].rfind("セーブエラー", 0) == 0;
    }));
    ::chmod((dir.path() / "SaveData/HiScore.dat").c_str(), 0644);
    EXPECT_EQ(dir.read("SaveData/HiScore.dat"), kept);
}

TEST_F(StoredFileFaults, ReadOnlyFilesStayAndLinksAreWrittenThrough) {
    // Read-only: the save fails as writing in place would, and the file is kept.
    dir.write("SaveData/OptionData.dat", "0 1 9 0 \n");
    ::chmod((dir.path() / "SaveData/OptionData.dat").c_str(), 0444);
    EXPECT_TRUE(asOrdinaryUser([] { return !kit::writeFileAtomic("SaveData/OptionData.dat", "1", 1); }));
    EXPECT_EQ(dir.read("SaveData/OptionData.dat"), "0 1 9 0 \n");

    // A link: the file it names gets the new bytes and the link stays a link.
    dir.write("elsewhere/HiScore.dat", "old");
    fs::create_symlink("../elsewhere/HiScore.dat", dir.path() / "SaveData/HiScore.dat");
    ASSERT_TRUE(kit::writeFileAtomic("SaveData/HiScore.dat", "new", 3));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "SaveData/HiScore.dat"));
    EXPECT_EQ(dir.read("elsewhere/HiScore.dat"), "new");
}

// A save whose name is a link is written through it only to a regular file of the player inside
// the working folder; a link to anything else, and anything in place of the save that is not a
// regular file, is refused with the save message and left as it is, and so is what it names.
TEST_F(StoredFileFaults, SavesNeverReplaceWhatIsNotThePlayersOwnFile) {
    // Another folder of the machine, with a file of the player's in it.
    char pattern[] = "/tmp/runepo-outside-XXXXXX";
    const fs::path outside = ::mkdtemp(pattern);
    const std::shared_ptr<void> removeOutside(nullptr, [&](void*) { fs::remove_all(outside); });
    const std::string profile = (outside / "profile").string();
    std::ofstream(profile) << "the player's other file";
    auto profileText = [&] {
        return std::string(std::istreambuf_iterator<char>(std::ifstream(profile).rdbuf()), {});
    };
    dir.write("inside/FifoTarget", "");
    struct Case {
        const char* what;
        std::function<void(const fs::path& save)> plant;
        bool needsRoot = false;
    };
    const fs::path fifo = dir.path() / "inside/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const Case cases[] = {
        {"a link to a file outside the working folder",
         [&](const fs::path& save) { fs::create_symlink(profile, save); }},
        {"a link to a FIFO", [&](const fs::path& save) { fs::create_symlink(fifo, save); }},
        {"a link to a device", [&](const fs::path& save) { fs::create_symlink("/dev/null", save); }},
        {"a link to a folder",
         [&](const fs::path& save) { fs::create_symlink(dir.path() / "inside", save); }},
        {"a link to nothing",
         [&](const fs::path& save) { fs::create_symlink(dir.path() / "inside/none", save); }},
        {"a FIFO in place of the save",
         [&](const fs::path& save) { ASSERT_EQ(::mkfifo(save.c_str(), 0644), 0); }},
        {"a link to a file of another user inside",
         [&](const fs::path& save) {
             dir.write("inside/theirs", "their file");
             ASSERT_EQ(::chown((dir.path() / "inside/theirs").c_str(), 65534, 65534), 0);
             fs::create_symlink(dir.path() / "inside/theirs", save);
         },
         true},
    };
    fs::create_directories(dir.path() / "SaveData");
    const fs::path save = dir.path() / "SaveData/HiScore.dat";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) continue;
        fs::remove(save);
        c.plant(save);
        const auto before = fs::symlink_status(save).type();
        const std::size_t told = kit::headless::messageBoxes().size();
        saveHiScores();
        ASSERT_EQ(kit::headless::messageBoxes().size(), told + 1);
        EXPECT_EQ(kit::headless::messageBoxes().back(), "セーブエラー: セーブデータが開けません。");
        EXPECT_EQ(fs::symlink_status(save).type(), before) << "the link or FIFO stays as it was";
        EXPECT_EQ(profileText(), "the player's other file");
        EXPECT_TRUE(fs::is_fifo(fifo));
        EXPECT_TRUE(fs::is_directory(dir.path() / "inside"));
        EXPECT_FALSE(fs::exists(dir.path() / "inside/none"));
        if (c.needsRoot) {
            EXPECT_EQ(dir.read("inside/theirs"), "their file");
        }
    }
    // A save folder planted as a link is not followed either.
    fs::remove_all(dir.path() / "SaveData");
    fs::create_directory_symlink(outside, dir.path() / "SaveData");
    EXPECT_FALSE(kit::writeFileAtomic("SaveData/HiScore.dat", "new", 3));
    EXPECT_FALSE(fs::exists(outside / "HiScore.dat"));
}

TEST_F(StoredFileFaults, LeftoverTemporaryFilesAreCleanedAndNothingElse) {
    for (const char* name : {".HiScore.dat.tmp123.0", ".keyData.dat.tmp9.41", "HiScore.dat", ".hidden",
                             ".x.tmp12", "notes.tmp1.2"})
        dir.write(std::string("SaveData/") + name, "x");
    kit::removeLeftoverTemporaries("savedata");
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path() / "SaveData"))
        left.insert(entry.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{"HiScore.dat", ".hidden", ".x.tmp12", "notes.tmp1.2"}));
}

TEST(RandomUpTo, TheLargestBoundStaysInRange) {
    kit::seedRandom(12345);
    for (int i = 0; i < 1000; ++i) {
        const int n = kit::randomUpTo(INT_MAX);
        ASSERT_GE(n, 0);
    }
    EXPECT_EQ(kit::randomUpTo(0), 0);
}

}  // namespace

namespace {

// Every save while the disk fails: the old files stay byte for byte, the ranking says so, no
// temporary file is left and the game goes on.
TEST_F(StoredFileFaults, FailingWritesKeepEveryOldFile) {
    const std::string ranking = rankingWithFirstScore(777);
    const std::string options = "1 0 11 " + std::to_string(11 ^ kOptionCheckMask) + " \n";
    const std::string keys = "8 8 200\n";
    for (const int fault : {ENOSPC, EACCES, EIO}) {
        dir.write("SaveData/HiScore.dat", ranking);
        dir.write("SaveData/OptionData.dat", options);
        dir.write("SaveData/keyData.dat", keys);
        kit::headless::setWriteFault(fault);
        const std::size_t boxes = kit::headless::messageBoxes().size();
        saveHiScores();
        saveOptions();
        InputState input;
        input.keyFilePath = "SaveData/keyData.dat";
        input.setDefaultKeyConfig();
        input.saveKeyConfig();
        kit::headless::setWriteFault(0);
        ASSERT_EQ(kit::headless::messageBoxes().size(), boxes + 1) << strerror(fault);
        EXPECT_EQ(kit::headless::messageBoxes().back(), "セーブエラー: セーブデータが開けません。");
        EXPECT_EQ(dir.read("SaveData/HiScore.dat"), ranking) << strerror(fault);
        EXPECT_EQ(dir.read("SaveData/OptionData.dat"), options) << strerror(fault);
        EXPECT_EQ(dir.read("SaveData/keyData.dat"), keys) << strerror(fault);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "SaveData"), fs::directory_iterator()),
                  3);
    }
}

// Each stored file in every bad shape: the game loads defaults or what it can read, shows the
// ranking's message where it has one, and loses no file.
TEST_F(StoredFileFaults, BadStoredFilesGiveDefaultsAndAreNeverLost) {
    enum Shape { EMPTY, SHORT, LONG, HUGE, GARBAGE, UNREADABLE, FOLDER };
    const char* const files[] = {"SaveData/HiScore.dat", "SaveData/OptionData.dat", "SaveData/keyData.dat",
                                 "OreBgm/OreBgmConfig.dat", "SaveData/WindowScale.dat"};
    for (const char* file : files)
        for (const Shape shape : {EMPTY, SHORT, LONG, HUGE, GARBAGE, UNREADABLE, FOLDER}) {
            SCOPED_TRACE(std::string(file) + " shape " + std::to_string(shape));
            fs::remove_all(dir.path() / "SaveData");
            fs::remove_all(dir.path() / "OreBgm");
            const fs::path path = dir.path() / file;
            switch (shape) {
                case EMPTY: dir.write(file, ""); break;
                case SHORT: dir.write(file, "1 "); break;
                case LONG: dir.write(file, std::string(100000, '7') + "\n1 2 3\n"); break;
                case HUGE: writeSparse(file, "5 ", off_t(8) << 30); break;
                case GARBAGE:
                    dir.write(file, std::string("\xff\x00garbage\x80\x81", 12) + std::string(700, '\x9c'));
                    break;
                case UNREADABLE:
                    dir.write(file, "0 1 9 0\n");
                    ::chmod(path.c_str(), 0);
                    break;
                case FOLDER: fs::create_directories(path); break;
            }
            const bool pass = asOrdinaryUser([] {
                gameSettings = GameSettings{};
                loadHiScores();
                loadOptions();
                loadWindowScale();
                InputState input;
                input.keyFilePath = "SaveData/keyData.dat";
                if (!input.loadKeyConfig()) input.setDefaultKeyConfig();
                const UserMusicValues user = readUserMusicConfig();
                saveHiScores();
                saveOptions();
                saveWindowScale();
                input.saveKeyConfig();
                for (int v : user)
                    if (v < -1) return false;
                return gameSettings.comLevelUnlocked >= 9 && gameSettings.comLevelUnlocked <= 15 &&
                       gameSettings.windowScale >= 0 && gameSettings.windowScale <= 3 &&
                       hiScoreTable.names[0][0][10] == '\0';
            });
            EXPECT_TRUE(pass);
            EXPECT_TRUE(fs::exists(path)) << "the file is lost";
            if (shape == FOLDER) {
                EXPECT_TRUE(fs::is_directory(path));
            }
            if (shape == UNREADABLE) {
                ::chmod(path.c_str(), 0644);
                EXPECT_EQ(dir.read(file), "0 1 9 0\n") << "an unreadable file is kept";
            }
        }
}

}  // namespace

namespace {

// A user track that is empty, garbage, huge or a folder plays as silence, in play and in the
// menu's bank, with the mixer running over it.
TEST_F(StoredFileFaults, BadUserTracksAreSilent) {
    enum Shape { EMPTY, GARBAGE, HUGE, FOLDER };
    for (const Shape shape : {EMPTY, GARBAGE, HUGE, FOLDER}) {
        SCOPED_TRACE(shape);
        fs::remove_all(dir.path() / "OreBgm");
        dir.write("OreBgm/OreBgmConfig.dat", "0\n-1\n-1\n-1\n-1\n");
        switch (shape) {
            case EMPTY: dir.write("OreBgm/OreBgm_1.ogg", ""); break;
            case GARBAGE: dir.write("OreBgm/OreBgm_1.ogg", "OggS" + std::string(5000, '\x7f')); break;
            case HUGE: writeSparse("OreBgm/OreBgm_1.ogg", "OggS", off_t(4) << 30); break;
            case FOLDER: fs::create_directories(dir.path() / "OreBgm/OreBgm_1.ogg"); break;
        }
        {
            PlayMusic music = startPlayMusic(11);
            EXPECT_EQ(music.number, 11);
            for (int i = 0; i < 30; ++i) kit::flipScreen();
        }
        EXPECT_EQ(kit::headless::liveHandles().sounds, 0);
    }
}

}  // namespace
