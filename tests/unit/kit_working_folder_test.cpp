// Where the game works: an installed copy (told by its archive beside the program) moves into the
// player's data folder and reads the installed archive; any other copy stays where it started.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "build_config.h"
#include "platform/detail.h"
#include "platform/files/archive.h"
#include "platform/kit.h"
#include "support/temp_workdir.h"

namespace fs = std::filesystem;

namespace {

unsigned modeOf(const fs::path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A program file at `relative` under the temporary folder; its absolute path.
fs::path program(const TempWorkdir& dir, const std::string& relative) {
    dir.write(relative, "program");
    return dir.path() / relative;
}

// The installed layout PREFIX/bin/runepo with PREFIX/share/runepo/Material.k32 holding CG/Icon.png.
fs::path installed(const TempWorkdir& dir, const std::string& prefix) {
    dir.write("packed/CG/Icon.png", "installed");
    fs::create_directories(dir.path() / prefix / "share/runepo");
    EXPECT_TRUE(kit::detail::packArchive((dir.path() / "packed").string(),
                                         (dir.path() / prefix / "share/runepo/Material.k32").string(),
                                         build_config::kArchiveKey));
    fs::remove_all(dir.path() / "packed");
    return program(dir, prefix + "/bin/runepo");
}

// Archives on with the build's key and no archive folder, as runGame sets them; put back afterwards.
class WorkingFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = kit::detail::settings();
        s.useArchives = true;
        s.archiveExtension = "k32";
        s.archiveKey = build_config::kArchiveKey;
        s.archiveFolder.clear();
        kit::detail::filesInit();
    }
    void TearDown() override {
        kit::detail::settings().useArchives = false;
        kit::detail::settings().archiveFolder.clear();
    }
    TempWorkdir dir_;
};

TEST(PlayerDataFolder, FollowsTheBaseDirectoryRules) {
    struct Case {
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/data/p", "/home/p", "/data/p/runepo"},
        {"/data/p//", "/home/p", "/data/p/runepo"},
        {nullptr, "/home/p", "/home/p/.local/share/runepo"},
        {"", "/home/p/", "/home/p/.local/share/runepo"},
        // A relative XDG_DATA_HOME is ignored, as is a relative home.
        {"data", "/home/p", "/home/p/.local/share/runepo"},
        {"./data", nullptr, ""},
        {nullptr, "home/p", ""},
        {nullptr, nullptr, ""},
        {"/", "/home/p", "/runepo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdgDataHome ? c.xdgDataHome : "(unset)") + " / " +
                     (c.home ? c.home : "(unset)"));
        EXPECT_EQ(kit::detail::playerDataFolder(c.xdgDataHome, c.home), c.expected);
    }
}

TEST_F(WorkingFolderTest, AnInstalledCopyIsToldByTheArchiveBesideIt) {
    const fs::path usr = installed(dir_, "usr");
    EXPECT_EQ(kit::detail::installedAssetFolder(usr.string()), (dir_.path() / "usr/share/runepo").string());
    // A build tree: the program with no installed archive beside it, however near the game folder is.
    dir_.write("build/game/Material.k32", "archive");
    EXPECT_EQ(kit::detail::installedAssetFolder(program(dir_, "build/release/runepo").string()), "");
    // An archive name taken by a folder, and a relative program path, are no installed copy.
    const fs::path odd = program(dir_, "odd/bin/runepo");
    fs::create_directories(dir_.path() / "odd/share/runepo/Material.k32");
    EXPECT_EQ(kit::detail::installedAssetFolder(odd.string()), "");
    EXPECT_EQ(kit::detail::installedAssetFolder("usr/bin/runepo"), "");
}

// Opens the data folder as a start does; true when it may hold saves.
bool opensDataFolder(const fs::path& folder, std::string* why = nullptr) {
    const int fd = kit::detail::openDataFolder(folder.string(), why);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
}

TEST_F(WorkingFolderTest, PrivateFoldersAreMadeOnlyWhereMissing) {
    fs::create_directories(dir_.path() / "home");
    fs::permissions(dir_.path() / "home", fs::perms(0755));
    const fs::path data = dir_.path() / "home/.local/share/runepo";
    ASSERT_TRUE(opensDataFolder(data));
    EXPECT_EQ(modeOf(dir_.path() / "home"), 0755u);
    for (const fs::path& made : {data.parent_path().parent_path(), data.parent_path(), data})
        EXPECT_EQ(modeOf(made), 0700u) << made;
    // A second start finds it all and changes nothing, even a mode the player chose.
    fs::permissions(data, fs::perms(0750));
    ASSERT_TRUE(opensDataFolder(data.string() + "/"));
    EXPECT_EQ(modeOf(data), 0750u);
    // A file in the way is a failure, not a folder.
    dir_.write("blocked", "file");
    EXPECT_FALSE(opensDataFolder(dir_.path() / "blocked/runepo"));
}

// A data folder someone else could steer is refused with the reason, the start goes no further
// and nothing is made or written there; a shared sticky folder on the way (as /tmp) is fine.
TEST_F(WorkingFolderTest, ADataFolderOthersCouldSteerIsRefused) {
    const fs::path usr = installed(dir_, "usr");
    const bool root = ::geteuid() == 0;
    const fs::path base = dir_.path() / "base";
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* reason;
        bool needsRoot;
    };
    const Case cases[] = {
        {"a data folder others may write",
         [&] {
             fs::create_directories(base / "runepo");
             fs::permissions(base / "runepo", fs::perms(0777));
         },
         "runepo may be written by other users", false},
        {"a link planted in place of the data folder",
         [&] {
             fs::create_directories(base / "chosen");
             fs::create_directory_symlink(base / "chosen", base / "runepo");
         },
         "runepo is a link", false},
        {"a folder on the way others may write",
         [&] {
             fs::create_directories(base);
             fs::permissions(base, fs::perms(0777));
         },
         "base may be written by other users", false},
        {"a SaveData link in the data folder",
         [&] {
             fs::create_directories(base / "runepo");
             fs::permissions(base / "runepo", fs::perms(0700));
             fs::create_directories(base / "chosen");
             fs::create_directory_symlink(base / "chosen", base / "runepo/SaveData");
         },
         "SaveData: it is a link", false},
        {"a data folder of another user",
         [&] {
             fs::create_directories(base / "runepo/SaveData");
             ::chown((base / "runepo").c_str(), 65534, 65534);
         },
         "runepo belongs to another user", true},
        {"a link on the way made by another user",
         [&] {
             fs::create_directories(dir_.path() / "real");
             fs::create_directory_symlink(dir_.path() / "real", base);
             ::lchown(base.c_str(), 65534, 65534);
         },
         "base is a link", true},
    };
    const fs::path before = fs::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root) continue;
        fs::remove_all(base);
        fs::remove_all(dir_.path() / "real");
        fs::remove_all(dir_.path() / "chosen");
        c.plant();
        std::string error;
        EXPECT_FALSE(kit::detail::settleWorkingFolderFor(usr.string(), base.c_str(), nullptr, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(fs::current_path(), before);
        EXPECT_FALSE(fs::exists(base / "chosen/SaveData")) << "nothing is made where the link leads";
    }
    // A shared sticky folder on the way, as /tmp is: the player's own folder in it is used.
    fs::remove_all(base);
    fs::create_directories(base);
    fs::permissions(base, fs::perms(01777));
    std::string error;
    EXPECT_TRUE(kit::detail::settleWorkingFolderFor(usr.string(), base.c_str(), nullptr, &error)) << error;
    EXPECT_EQ(fs::current_path(), base / "runepo");
    EXPECT_EQ(modeOf(base / "runepo"), 0700u);
    fs::current_path(before);
}

// What opening `folder` as the data folder says, run as a player who may not write where it is to
// be made: in a child without root's rights when the test runs as root (root ignores mode bits).
std::string refusalForAPlayer(const fs::path& folder) {
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    const bool root = ::geteuid() == 0;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        if (root && (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(2);
        std::string why;
        const int fd = kit::detail::openDataFolder(folder.string(), &why);
        if (fd >= 0) why = "opened";
        if (::write(out[1], why.data(), why.size()) < 0) ::_exit(3);
        ::_exit(0);
    }
    ::close(out[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

// A data folder the player may not make says why (the folder it is to be made in is not the
// player's to write), not that something is missing.
TEST_F(WorkingFolderTest, ADataFolderThatCannotBeMadeNamesTheRealCause) {
    // The player must reach the temporary folder to be refused inside it.
    fs::permissions(dir_.path(), fs::perms(0755));
    fs::create_directories(dir_.path() / "locked");
    fs::permissions(dir_.path() / "locked", fs::perms(0555));
    const std::string denied = std::strerror(EACCES);
    struct Case {
        fs::path folder;
        std::string unmade;  // the folder named as the one that could not be made
    } cases[] = {
        {dir_.path() / "locked/runepo", (dir_.path() / "locked/runepo").string()},
        {dir_.path() / "locked/share/runepo", (dir_.path() / "locked/share").string()},
        // XDG_DATA_HOME=/ asks for /runepo, in a folder only the system may write.
        {"/runepo", "/runepo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.string());
        if (c.folder == "/runepo" && fs::exists(c.folder)) continue;
        const std::string said = refusalForAPlayer(c.folder);
        EXPECT_EQ(said, c.unmade + " cannot be made: " + denied);
    }
    EXPECT_FALSE(fs::exists(dir_.path() / "locked/runepo"));
}

TEST_F(WorkingFolderTest, AnInstalledCopyWorksInTheDataFolderWithTheInstalledPictures) {
    const fs::path usr = installed(dir_, "usr");
    const fs::path home = dir_.path() / "home";
    fs::create_directories(home);
    std::string error;
    ASSERT_TRUE(kit::detail::settleWorkingFolderFor(usr.string(), "relative/ignored", home.c_str(), &error))
        << error;
    const fs::path data = home / ".local/share/runepo";
    EXPECT_EQ(fs::current_path(), data);
    EXPECT_EQ(modeOf(data), 0700u);

    std::vector<unsigned char> bytes;
    ASSERT_TRUE(kit::readFile("Material/CG/Icon.png", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "installed");
    const char save[] = "ranking";
    ASSERT_TRUE(kit::writeFileAtomic("SaveData/HiScore.dat", save, sizeof save));
    EXPECT_TRUE(fs::exists(data / "SaveData/HiScore.dat"));
    EXPECT_FALSE(fs::exists(dir_.path() / "usr/share/runepo/SaveData"));

    // The data folder's own files come first, as in any game folder.
    dir_.write("home/.local/share/runepo/Material/CG/Icon.png", "player's own");
    ASSERT_TRUE(kit::readFile("Material/CG/Icon.png", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "player's own");
}

TEST_F(WorkingFolderTest, OtherCopiesStayWhereTheyStartedAndFailuresSayWhy) {
    const fs::path built = program(dir_, "build/release/runepo");
    const fs::path before = fs::current_path();
    std::string error;
    EXPECT_TRUE(kit::detail::settleWorkingFolderFor(built.string(), nullptr, "/nonexistent", &error));
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(kit::detail::settings().archiveFolder, "");

    // Installed, but no home to keep the saves in, or a data folder that cannot be made.
    const fs::path usr = installed(dir_, "usr");
    EXPECT_FALSE(kit::detail::settleWorkingFolderFor(usr.string(), nullptr, nullptr, &error));
    EXPECT_NE(error.find("home"), std::string::npos) << error;
    dir_.write("home-file", "not a folder");
    EXPECT_FALSE(kit::detail::settleWorkingFolderFor(usr.string(), (dir_.path() / "home-file").c_str(),
                                                     nullptr, &error));
    EXPECT_NE(error.find("home-file/runepo"), std::string::npos) << error;
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(kit::detail::settings().archiveFolder, "");
}

// Material is a folder in any letter case or an archive, in the working folder or the installed
// copy's archive folder; without any, the folders looked in are named.
TEST_F(WorkingFolderTest, GameMaterialIsFoundAsAFolderOrAnArchiveOrTheFoldersSearchedAreNamed) {
    struct Case {
        const char* what;
        const char* folder;  // made in the working folder, or null
        const char* file;    // written in the working folder, or null
        bool installed;      // the archive folder holds Material.k32
        bool found;
    };
    const Case cases[] = {
        {"nothing", nullptr, nullptr, false, false},
        {"the folder", "Material/CG", nullptr, false, true},
        {"the folder in other letters", "material", nullptr, false, true},
        {"the archive", nullptr, "Material.k32", false, true},
        {"a file named like the folder", nullptr, "Material", false, false},
        {"a folder named like the archive", "Material.k32", nullptr, false, false},
        {"the installed archive", nullptr, nullptr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkdir work;
        kit::detail::settings().archiveFolder.clear();
        if (c.folder) fs::create_directories(work.path() / c.folder);
        if (c.file) work.write(c.file, "bytes");
        if (c.installed) {
            work.write("share/Material.k32", "bytes");
            kit::detail::settings().archiveFolder = (work.path() / "share").string();
        }
        std::string searched;
        EXPECT_EQ(kit::gameMaterialFound(&searched), c.found);
        if (!c.found) {
            EXPECT_EQ(searched, work.path().string() + "\n");
        }
    }
    // An installed copy looks in both places.
    TempWorkdir work;
    fs::create_directories(work.path() / "share");
    kit::detail::settings().archiveFolder = (work.path() / "share").string();
    std::string searched;
    EXPECT_FALSE(kit::gameMaterialFound(&searched));
    EXPECT_EQ(searched, work.path().string() + "\n" + (work.path() / "share").string() + "\n");
}

}  // namespace
