// The picture forge: every listed picture is made at its size and cell layout as an 8-bit PNG,
// and two runs give the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "forge.h"
#include "pictures/manifest.h"

namespace fs = std::filesystem;
using forge::pic::findPicture;
using forge::pic::kEnglishPictures;
using forge::pic::kPictures;

namespace {

std::vector<unsigned char> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t bigEndian(const std::vector<unsigned char>& b, size_t at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
           b[at + 3];
}

// Two forged picture trees shared by the tests (forging takes a few seconds).
class ForgedPictures : public testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new fs::path(fs::temp_directory_path() / ("forge_pictures_" + std::to_string(::getpid())));
        fs::remove_all(*root_);
        firstOk_ = forge::forgePictures((*root_ / "a").string());
        secondOk_ = forge::forgePictures((*root_ / "b").string());
    }
    static void TearDownTestSuite() {
        fs::remove_all(*root_);
        delete root_;
    }
    static fs::path* root_;
    static bool firstOk_, secondOk_;
};
fs::path* ForgedPictures::root_ = nullptr;
bool ForgedPictures::firstOk_ = false;
bool ForgedPictures::secondOk_ = false;

TEST_F(ForgedPictures, EveryListedPictureIsAPngOfItsSize) {
    ASSERT_TRUE(firstOk_);
    for (const auto& picture : kPictures) {
        SCOPED_TRACE(picture.path);
        const auto bytes = readFile(*root_ / "a" / picture.path);
        ASSERT_GE(bytes.size(), 33u);
        EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
        EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
        EXPECT_EQ(bigEndian(bytes, 16), std::uint32_t(picture.width));
        EXPECT_EQ(bigEndian(bytes, 20), std::uint32_t(picture.height));
        EXPECT_EQ(bytes[24], 8) << "8 bits per channel";
        EXPECT_TRUE(bytes[25] == 6 || bytes[25] == 2) << "RGBA, or RGB where the picture is opaque";
    }
}

TEST_F(ForgedPictures, TwoRunsGiveTheSameBytesAndNothingElse) {
    ASSERT_TRUE(firstOk_ && secondOk_);
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(*root_ / "a")) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const fs::path relative = fs::relative(entry.path(), *root_ / "a");
        SCOPED_TRACE(relative.string());
        EXPECT_NE(findPicture(relative.generic_string()), nullptr) << "a picture outside the manifest";
        EXPECT_EQ(readFile(entry.path()), readFile(*root_ / "b" / relative));
    }
    EXPECT_EQ(files, std::size(kPictures) + std::size(kEnglishPictures));
}

// The desktop icons are the window icon's drawing: the same bytes at its 64 pixels, a square PNG
// at every other size.
TEST_F(ForgedPictures, DesktopIconsAreTheWindowIconAtEverySize) {
    ASSERT_TRUE(firstOk_);
    ASSERT_TRUE(forge::forgeDesktopIcons((*root_ / "hicolor").string()));
    for (int size : forge::kDesktopIconSizes) {
        SCOPED_TRACE(size);
        const std::string side = std::to_string(size);
        const auto bytes = readFile(*root_ / "hicolor" / (side + "x" + side) / "apps/runepo.png");
        ASSERT_GE(bytes.size(), 33u);
        EXPECT_EQ(bigEndian(bytes, 16), std::uint32_t(size));
        EXPECT_EQ(bigEndian(bytes, 20), std::uint32_t(size));
        if (size == 64) {
            EXPECT_EQ(bytes, readFile(*root_ / "a/CG/Icon_3257.png"));
        }
    }
}

// The cell sheets the game cuts with loadImageCells, and the sizes the screen layout places.
TEST(PictureManifest, SheetsAndPlacedPicturesHaveTheLayoutTheScreensUse) {
    struct Expect {
        const char* path;
        int cellW, cellH, columns, rows;
    };
    const Expect expected[] = {
        {"CG/InterFace/Effect2_B.png", 80, 80, 8, 1},   {"CG/InterFace/Effect2_Y.png", 80, 80, 8, 1},
        {"CG/InterFace/Num_R.png", 16, 22, 10, 1},      {"CG/InterFace/Num_W.png", 16, 22, 10, 1},
        {"CG/InterFace/MiniNum.png", 10, 14, 10, 1},    {"CG/Character/D01_Normal1.png", 88, 88, 10, 2},
        {"CG/Character/D13_Lose2.png", 88, 88, 10, 2},  {"CG/Character/D14_Normal2.png", 88, 88, 10, 2},
        {"CG/InterFace/Block_Y6.png", 26, 26, 1, 1},    {"CG/InterFace/HoshiBlock_B1.png", 26, 26, 1, 1},
        {"CG/InterFace/FieldBack.png", 192, 445, 1, 1}, {"CG/InterFace/FieldFrame.png", 192, 445, 1, 1},
        {"CG/InterFace/GuideBar_G.png", 26, 364, 1, 1}, {"CG/Menu/TextBoard.png", 640, 120, 1, 1},
        {"CG/BG/Back_Menu04.png", 128, 128, 1, 1},      {"CG/BG/Back_Sogen.png", 640, 480, 1, 1},
        {"CG/Character/D00_Rand.png", 88, 88, 1, 1},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.path);
        const auto* picture = findPicture(e.path);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->columns, e.columns);
        EXPECT_EQ(picture->rows, e.rows);
        EXPECT_EQ(picture->width, e.cellW * e.columns);
        EXPECT_EQ(picture->height, e.cellH * e.rows);
    }
    // Pictures placed side by side must not overlap their neighbours: the score board ends before the
    // watch, menu items fit x 10..320 from x 30, the NEXT panels of a two-player screen fit between
    // the fields, and the face panel, name and HP bar fit the 98-pixel column.
    EXPECT_LE(15 + findPicture("CG/InterFace/ScoreBoard.png")->width, 260);
    EXPECT_LE(30 + findPicture("CG/Menu/Menu_1PPlay.png")->width, 320);
    EXPECT_LE(findPicture("CG/Menu/Menu_1PPlay.png")->height, 58);
    EXPECT_LE(359 + findPicture("CG/InterFace/NextBack.png")->width, 432);
    EXPECT_LE(35 + findPicture("CG/InterFace/NextBack.png")->height, 205);
    EXPECT_LE(205 + findPicture("CG/InterFace/FaceBack.png")->height, 333);
    EXPECT_LE(5 + findPicture("CG/Character/CharaName01_S.png")->width,
              findPicture("CG/InterFace/FaceBack.png")->width);
    EXPECT_LE(215 + findPicture("CG/InterFace/HP_G.png")->width, 327);
}

TEST(PictureManifest, EveryPathIsListedOnce) {
    for (size_t i = 0; i < std::size(kPictures); ++i) {
        SCOPED_TRACE(kPictures[i].path);
        EXPECT_EQ(findPicture(kPictures[i].path), &kPictures[i]);
    }
}

}  // namespace
