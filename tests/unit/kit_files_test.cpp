// The files module: letter-case resolution, atomic saves, .k32 archives (round trip, damaged
// archives, the committed fixture) and the record of missing files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "build_config.h"
#include "platform/detail.h"
#include "platform/files/archive.h"
#include "platform/kit.h"

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

void writeRaw(const fs::path& path, const Bytes& data) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

Bytes readRaw(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Every entry name in `folder` (to spot temp files left behind).
std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs each test in a fresh working folder, with archives off and the build's key.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldCwd_ = fs::current_path();
        char pattern[] = "/tmp/kit_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::current_path(dir_);
        kit::detail::settings().useArchives = false;
        kit::detail::settings().archiveExtension = "k32";
        kit::detail::settings().archiveKey = build_config::kArchiveKey;
        kit::detail::filesInit();
    }
    void TearDown() override {
        fs::current_path(oldCwd_);
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
        kit::detail::settings().useArchives = false;
    }
    fs::path dir_, oldCwd_;
};

TEST_F(FilesTest, ResolvesPathsWithoutRegardToCase) {
    writeRaw("SaveData/HiScore.dat", bytesOf("scores"));
    writeRaw("Material/CG/Title/Back.png", bytesOf("png"));
    for (const char* name : {"abC", "Abc", "abc", "aBC"}) writeRaw(fs::path("Dup") / name, bytesOf(name));
    writeRaw("Mixed/savedata", bytesOf("a file, not the folder"));
    writeRaw("Mixed/SaveData/x", bytesOf("x"));

    struct Case {
        const char* asked;
        const char* resolved;  // "" = missing
    } cases[] = {
        {"SaveData/HiScore.dat", "SaveData/HiScore.dat"},
        {"saveData/HiScore.dat", "SaveData/HiScore.dat"},
        {"Savedata/hiscore.DAT", "SaveData/HiScore.dat"},
        {"./SaveData/HiScore.dat", "SaveData/HiScore.dat"},
        {"./savedata//HISCORE.dat", "SaveData/HiScore.dat"},
        {"material/cg/TITLE/back.PNG", "Material/CG/Title/Back.png"},
        {"Dup/abc", "Dup/abc"},                    // exact spelling wins
        {"Dup/ABc", "Dup/Abc"},                    // else the first in sorted order
        {"mixed/SAVEDATA/x", "Mixed/SaveData/x"},  // a file of the same name is not a folder
        {"SaveData/Missing.dat", ""},
        {"NoSuchFolder/HiScore.dat", ""},
        {"SaveData", ""},  // a folder is not a file
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(kit::detail::resolveExisting(c.asked), c.resolved);
        EXPECT_EQ(kit::fileExists(c.asked), *c.resolved != '\0');
    }

    Bytes out;
    ASSERT_TRUE(kit::readFile("savedata/hiscore.dat", out));
    EXPECT_EQ(out, bytesOf("scores"));
    std::string absolute = (dir_ / "saveDATA/HiScore.dat").string();
    EXPECT_TRUE(kit::readFile(absolute.c_str(), out));
    EXPECT_EQ(out, bytesOf("scores"));
}

TEST_F(FilesTest, AtomicWriteCreatesReplacesAndKeepsExistingNames) {
    // A missing SaveData folder is made by the first save.
    ASSERT_TRUE(kit::writeFileAtomic("SaveData/HiScore.dat", "first", 5));
    EXPECT_EQ(readRaw("SaveData/HiScore.dat"), bytesOf("first"));
    EXPECT_EQ(fs::status("SaveData/HiScore.dat").permissions() & fs::perms::owner_read,
              fs::perms::owner_read);

    // Other spellings reach the same folder and replace the existing entry under its own name.
    ASSERT_TRUE(kit::writeFileAtomic("./saveData/HISCORE.DAT", "second!", 7));
    EXPECT_EQ(listing("SaveData"), std::vector<std::string>{"HiScore.dat"});
    EXPECT_EQ(readRaw("SaveData/HiScore.dat"), bytesOf("second!"));
    EXPECT_EQ(listing("."), std::vector<std::string>{"SaveData"});

    // Nested missing folders and an empty file.
    ASSERT_TRUE(kit::writeFileAtomic("savedata/Deep/Er/empty.bin", "", 0));
    EXPECT_TRUE(fs::is_regular_file("SaveData/Deep/Er/empty.bin"));
    EXPECT_EQ(fs::file_size("SaveData/Deep/Er/empty.bin"), 0u);
}

TEST_F(FilesTest, FailedWriteLeavesOldFileAndNoTempFile) {
    ASSERT_TRUE(kit::writeFileAtomic("SaveData/HiScore.dat", "old", 3));
    fs::create_directories("SaveData/Folder.dat");

    // A path whose parent is a file, and a target that is a folder.
    EXPECT_FALSE(kit::writeFileAtomic("SaveData/HiScore.dat/x", "new", 3));
    EXPECT_FALSE(kit::writeFileAtomic("SaveData/Folder.dat", "new", 3));
    EXPECT_FALSE(kit::writeFileAtomic("", "new", 3));
    EXPECT_EQ(readRaw("SaveData/HiScore.dat"), bytesOf("old"));
    EXPECT_EQ(listing("SaveData"), (std::vector<std::string>{"Folder.dat", "HiScore.dat"}));

    // A folder that cannot be written (permissions do not bind the superuser).
    if (geteuid() != 0) {
        fs::permissions("SaveData", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(kit::writeFileAtomic("SaveData/HiScore.dat", "new", 3));
        fs::permissions("SaveData", fs::perms::owner_all);
        EXPECT_EQ(readRaw("SaveData/HiScore.dat"), bytesOf("old"));
        EXPECT_EQ(listing("SaveData"), (std::vector<std::string>{"Folder.dat", "HiScore.dat"}));
    }
}

// The contents packed by the archive tests, by entry name (sorted, as the archive stores them).
const std::vector<std::pair<std::string, Bytes>>& packedFiles() {
    static const std::vector<std::pair<std::string, Bytes>> files = [] {
        Bytes big(70000);
        for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<unsigned char>(i * 7 + 3);
        return std::vector<std::pair<std::string, Bytes>>{
            {"CG/Back.png", bytesOf("picture bytes")},
            {"CG/Title/Logo.png", bytesOf("logo")},
            {"Empty.txt", {}},
            {"Se/Big.wav", big},
        };
    }();
    return files;
}

// Packs packedFiles() into Material.k32 (with `key`) and removes the source folder.
Bytes packMaterial(const std::string& key) {
    for (const auto& [name, data] : packedFiles()) writeRaw("Material/" + name, data);
    std::string error;
    EXPECT_TRUE(kit::detail::packArchive("Material", "Material.k32", key, &error)) << error;
    fs::remove_all("Material");
    return readRaw("Material.k32");
}

TEST_F(FilesTest, ArchiveRoundTripWithCaseFolding) {
    packMaterial(build_config::kArchiveKey);
    kit::detail::settings().useArchives = true;

    Bytes out;
    for (const auto& [name, data] : packedFiles()) {
        SCOPED_TRACE(name);
        std::string exact = "Material/" + name;
        ASSERT_TRUE(kit::readFile(exact.c_str(), out));
        EXPECT_EQ(out, data);
        EXPECT_TRUE(kit::fileExists(exact.c_str()));
        std::string upper = "./MATERIAL/" + name;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        ASSERT_TRUE(kit::readFile(upper.c_str(), out));
        EXPECT_EQ(out, data);
    }
    EXPECT_FALSE(kit::readFile("Material/CG/Nope.png", out));
    EXPECT_FALSE(kit::fileExists("Material/CG"));

    // A stream over an entry reads, seeks and reports its size like a file.
    auto stream = kit::detail::openStream("material/se/big.wav");
    ASSERT_NE(stream, nullptr);
    const Bytes& big = packedFiles()[3].second;
    EXPECT_EQ(stream->size(), std::int64_t(big.size()));
    ASSERT_TRUE(stream->seek(-10, SEEK_END));
    unsigned char tail[16];
    EXPECT_EQ(stream->read(tail, sizeof tail), 10u);
    EXPECT_TRUE(std::equal(tail, tail + 10, big.end() - 10));
    EXPECT_EQ(stream->tell(), std::int64_t(big.size()));
    EXPECT_FALSE(stream->seek(1, SEEK_END));

    // The archive of a deeper folder: "Data/Sub/x" is also looked for in "Data/Sub.k32".
    writeRaw("src/x.txt", bytesOf("deep"));
    ASSERT_TRUE(kit::detail::packArchive("src", "Data/Sub.k32", build_config::kArchiveKey));
    ASSERT_TRUE(kit::readFile("data/SUB/X.TXT", out));
    EXPECT_EQ(out, bytesOf("deep"));

    // Archives off, or another key: nothing is served.
    kit::detail::settings().useArchives = false;
    EXPECT_FALSE(kit::readFile("Material/CG/Back.png", out));
    kit::detail::settings().useArchives = true;
    kit::detail::settings().archiveKey = "wrong key!";
    EXPECT_FALSE(kit::readFile("Material/CG/Back.png", out));
    EXPECT_FALSE(kit::fileExists("Material/Empty.txt"));
    EXPECT_EQ(kit::detail::openStream("Material/CG/Back.png"), nullptr);
}

TEST_F(FilesTest, PlainFilesComeBeforeArchives) {
    packMaterial(build_config::kArchiveKey);
    writeRaw("Material/CG/Back.png", bytesOf("loose file"));
    kit::detail::settings().useArchives = true;
    Bytes out;
    ASSERT_TRUE(kit::readFile("Material/CG/Back.png", out));
    EXPECT_EQ(out, bytesOf("loose file"));
    ASSERT_TRUE(kit::readFile("Material/CG/Title/Logo.png", out));
    EXPECT_EQ(out, bytesOf("logo"));
}

// Reads every packed entry; each one is either served intact or missing. Returns the served ones.
std::vector<std::string> servedEntries() {
    std::vector<std::string> served;
    Bytes out;
    for (const auto& [name, data] : packedFiles()) {
        std::string path = "Material/" + name;
        bool exists = kit::fileExists(path.c_str());
        bool read = kit::readFile(path.c_str(), out);
        EXPECT_EQ(exists, read) << name;
        if (!read) continue;
        EXPECT_EQ(out, data) << name;
        served.push_back(name);
    }
    return served;
}

TEST_F(FilesTest, DamagedArchivesServeOnlyIntactEntries) {
    const Bytes good = packMaterial(build_config::kArchiveKey);
    kit::detail::settings().useArchives = true;
    const std::vector<std::string> all = {"CG/Back.png", "CG/Title/Logo.png", "Empty.txt", "Se/Big.wav"};
    ASSERT_EQ(servedEntries(), all);

    // One byte flipped in the data of the last entry: only that entry is missing.
    Bytes flipped = good;
    flipped[flipped.size() - 100] ^= 0x40;
    ASSERT_TRUE(kit::writeFileAtomic("Material.k32", flipped.data(), flipped.size()));
    EXPECT_EQ(servedEntries(), (std::vector<std::string>{"CG/Back.png", "CG/Title/Logo.png", "Empty.txt"}));

    // Cut short inside the last entry: the earlier ones are still there.
    ASSERT_TRUE(kit::writeFileAtomic("Material.k32", good.data(), good.size() - 1));
    EXPECT_EQ(servedEntries().size(), 3u);

    // Every cut inside the header and table, and every single flipped byte there: never a
    // crash, never wrong contents (servedEntries checks both).
    std::size_t dataBytes = 0;
    for (const auto& entry : packedFiles()) dataBytes += entry.second.size();
    const std::size_t tableEnd = good.size() - dataBytes;
    for (std::size_t cut = 0; cut < tableEnd + 20; ++cut) {
        ASSERT_TRUE(kit::writeFileAtomic("Material.k32", good.data(), cut));
        servedEntries();
    }
    for (std::size_t at = 0; at < tableEnd + 20; ++at) {
        Bytes damaged = good;
        damaged[at] ^= 0x01;
        ASSERT_TRUE(kit::writeFileAtomic("Material.k32", damaged.data(), damaged.size()));
        servedEntries();
    }

    // Garbage and an empty file serve nothing.
    Bytes garbage(5000);
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<unsigned char>(i * 31);
    std::copy(good.begin(), good.begin() + 4, garbage.begin());  // even with the right magic
    ASSERT_TRUE(kit::writeFileAtomic("Material.k32", garbage.data(), garbage.size()));
    EXPECT_TRUE(servedEntries().empty());
    ASSERT_TRUE(kit::writeFileAtomic("Material.k32", "", 0));
    EXPECT_TRUE(servedEntries().empty());
}

// The committed archive pins the format: packing its folder again gives the same bytes, and
// reading it gives the files back.
TEST_F(FilesTest, CommittedArchiveFixtureMatchesThePacker) {
    const fs::path fixtures = fs::path(RUNEPO_FIXTURES) / "k32";
    ASSERT_TRUE(
        kit::detail::packArchive((fixtures / "tiny").string(), "again.k32", build_config::kArchiveKey));
    EXPECT_EQ(readRaw("again.k32"), readRaw(fixtures / "tiny.k32"));

    fs::copy_file(fixtures / "tiny.k32", "Tiny.k32");
    kit::detail::settings().useArchives = true;
    Bytes out;
    ASSERT_TRUE(kit::readFile("tiny/sub/data.bin", out));
    EXPECT_EQ(out, readRaw(fixtures / "tiny/Sub/Data.bin"));
    ASSERT_TRUE(kit::readFile("Tiny/hello.txt", out));
    EXPECT_EQ(out, bytesOf("hello\n"));
}

TEST_F(FilesTest, MissingFilesAreRecordedOnce) {
    auto count = [](const std::string& path) {
        const auto& missing = kit::detail::missingFiles();
        return std::count(missing.begin(), missing.end(), path);
    };
    writeRaw("Material/there.png", bytesOf("x"));
    Bytes out;
    EXPECT_FALSE(kit::readFile("Material/NotThere.png", out));
    EXPECT_FALSE(kit::readFile("Material/NotThere.png", out));
    EXPECT_EQ(kit::detail::openStream("Material/NotThere.png"), nullptr);
    EXPECT_EQ(kit::detail::openStream("Material/AlsoNotThere.ogg"), nullptr);
    EXPECT_TRUE(kit::readFile("Material/there.png", out));
    EXPECT_FALSE(kit::fileExists("Material/Unasked.png"));  // asking is not loading

    EXPECT_EQ(count("Material/NotThere.png"), 1);
    EXPECT_EQ(count("Material/AlsoNotThere.ogg"), 1);
    EXPECT_EQ(count("Material/there.png"), 0);
    EXPECT_EQ(count("Material/Unasked.png"), 0);
}

}  // namespace
