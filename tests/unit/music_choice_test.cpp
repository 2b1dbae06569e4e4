/*
 * Checks how a play track number is picked, which file and loop start belong to a number, and how
 * playback starts from it. The user's five tracks come from a small config file whose values are
 * loop starts; they feed the random pick and the track table, and the start of playback uses the
 * same config. The fixture gives every test that uses it a folder of its own and a running sound
 * system, because the config and the sound data mode outlive a single call. Random picks are
 * checked as sets gathered over many seeds, so a test proves both what can come up and what
 * cannot.
 */
#include "data/music_choice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "platform/detail.h"
#include "platform/kit.h"
#include "support/temp_workdir.h"

namespace {

// A short mono 16-bit WAV; the kit tells sound formats apart by their bytes, not by the name.
std::string tinyWav() {
    // A tenth of a second: 2205 frames at 22050 a second, two bytes each, so 4410 bytes of data.
    const std::uint32_t rate = 22050, frames = 2205, dataBytes = frames * 2;
    std::string w;
    // WAV fields are little-endian, so the low byte goes first whatever machine runs the test.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) w += char((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](std::uint16_t v) {
        w += char(v & 0xFF);
        w += char(v >> 8);
    };
    w += "RIFF";
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's header make 36, and the samples come on top.
    u32(36 + dataBytes);
    w += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    // Bytes per second: one channel of two-byte samples.
    u32(rate * 2);
    u16(2);
    u16(16);
    w += "data";
    u32(dataBytes);
    // A sawtooth that restarts every 50 frames and peaks at 49 * 400 = 19600, within a signed
    // 16-bit sample.
    for (std::uint32_t i = 0; i < frames; ++i) u16(std::uint16_t((i % 50) * 400));
    return w;
}

// -1 marks a slot without a track. The five slots stand for the numbers 11 to 15.
constexpr UserMusicValues kNoUserTracks = {-1, -1, -1, -1, -1};
// Slot 0 holds 0 on purpose: it is a valid loop start, so that track counts as present.
constexpr UserMusicValues kAllUserTracks = {0, 100, 200, 300, 400};

// Every number the pick gives for `bgmNumber` over many seeds.
std::set<int> picks(int bgmNumber, const UserMusicValues& user) {
    std::set<int> seen;
    // With at most 15 numbers to choose from, 2000 seeds leave practically no chance that a
    // possible one is missing from the set.
    for (int seed = 0; seed < 2000; ++seed) {
        kit::RandomState random;
        random.seed(seed);
        seen.insert(pickPlayTrackNumber(bgmNumber, user, random));
    }
    return seen;
}

class MusicChoice : public ::testing::Test {
protected:
    void SetUp() override { kit::detail::soundInit(false); }
    void TearDown() override {
        kit::detail::soundShutdown();
        // The mode belongs to the kit and not to the fixture, so a mode set in one test would
        // carry over into the next.
        kit::setSoundDataMode(0);
    }
    TempWorkdir dir;
};

TEST_F(MusicChoice, MissingConfigIsCreatedWithItsExactBytesAndOnlyBuiltInTracksArePicked) {
    // This read comes first because it is what creates the file checked below.
    EXPECT_EQ(readUserMusicConfig(), kNoUserTracks);
    ASSERT_TRUE(dir.exists("OreBgm/OreBgmConfig.dat"));
    EXPECT_EQ(dir.read("OreBgm/OreBgmConfig.dat"), std::string("-1\n-1\n-1\n-1\n-1"));

    const std::set<int> builtIn = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(picks(0, kNoUserTracks), builtIn);
    // A number whose user slot is empty is not kept: it falls back to a random built-in track.
    for (int n = 11; n <= 15; ++n) EXPECT_EQ(picks(n, kNoUserTracks), builtIn) << n;
}

TEST_F(MusicChoice, ConfigValuesAreReadUntilTheFirstThatIsNotANumber) {
    struct Case {
        const char* text;
        UserMusicValues expected;
    };
    // Reading stops at the first word that is no number and leaves the remaining slots at -1: "5 x
    // 6 7 8" gives 5 alone, although good numbers follow the x. A sixth number is ignored.
    const Case cases[] = {
        {"0\n1500\n-1\n20\n7", {0, 1500, -1, 20, 7}},
        {"  12 34\t56", {12, 34, 56, -1, -1}},
        {"5 x 6 7 8", {5, -1, -1, -1, -1}},
        {"", {-1, -1, -1, -1, -1}},
        {"1 2 3 4 5 6", {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        dir.write("OreBgm/OreBgmConfig.dat", c.text);
        EXPECT_EQ(readUserMusicConfig(), c.expected) << c.text;
        EXPECT_EQ(dir.read("OreBgm/OreBgmConfig.dat"), c.text) << "an existing file is never rewritten";
    }
}

TEST_F(MusicChoice, RandomPickCoversAvailableTracksButNeverNoMusic) {
    std::set<int> all;
    for (int n = 1; n <= 15; ++n) all.insert(n);
    EXPECT_EQ(picks(0, kAllUserTracks), all);

    // Slot i is number 11 + i, so slots 1 and 4 add 12 and 15 to the ten built-in tracks.
    UserMusicValues someUser = {-1, 0, -1, -1, 9000};
    EXPECT_EQ(picks(0, someUser), (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15}));

    // A chosen number is kept when it is playable, including no music and unknown numbers.
    for (int n : {1, 10, 12, 15, 16, 17, -3}) EXPECT_EQ(picks(n, someUser), std::set<int>{n}) << n;
}

TEST(MusicTracks, FilesAndLoopStartsByNumber) {
    const UserMusicValues user = {0, 1500, -1, 20, 7};
    struct Case {
        int number;
        const char* path;
        int loopStart;
    };
    // Number 12 takes its loop start from user slot 1, which is 1500. 16 has an empty path and
    // means no music, while numbers outside the table, such as 17 and -1, get track 1.
    const Case cases[] = {
        {1, "Material/Snd/BGM/mainbgm_01.ogg", 34050},
        {7, "Material/Snd/BGM/mainbgm_07.ogg", 24757},
        {8, "Material/Snd/BGM/mainbgm_12.ogg", 14140},
        {9, "Material/Snd/BGM/mainbgm_14.ogg", 9580},
        {10, "Material/Snd/BGM/mainbgm_13.ogg", 37300},
        {11, "OreBgm/OreBgm_1.ogg", 0},
        {12, "OreBgm/OreBgm_2.ogg", 1500},
        {15, "OreBgm/OreBgm_5.ogg", 7},
        {16, "", 0},
        {17, "Material/Snd/BGM/mainbgm_01.ogg", 34050},
        {-1, "Material/Snd/BGM/mainbgm_01.ogg", 34050},
    };
    for (const Case& c : cases) {
        const MusicTrack t = playTrack(c.number, user);
        EXPECT_STREQ(t.path, c.path) << c.number;
        EXPECT_EQ(t.loopStartMs, c.loopStart) << c.number;
    }
    // The menu has its own table: entry 8 loops from 14150 where play track 8 loops from 14140, so
    // one cannot stand in for the other.
    EXPECT_EQ(kMenuTracks[8].loopStartMs, 14150);
    EXPECT_STREQ(kMenuTracks[16].path, "Material/Snd/BGM/SelectBgm.ogg");
}

TEST_F(MusicChoice, UserTrackIsFoundWhateverTheLetterCaseAndPlaysLooped) {
    // The user's folder and file are spelled differently from the game's names.
    dir.write("orebgm/OreBgmConfig.dat", "0\n-1\n-1\n-1\n-1");
    dir.write("orebgm/OREBGM_1.OGG", tinyWav());
    // Set to something other than 0 beforehand, so that the 0 checked below is the work of
    // startPlayMusic and not just the starting value.
    kit::setSoundDataMode(3);

    const PlayMusic music = startPlayMusic(11);
    EXPECT_EQ(music.number, 11);
    ASSERT_TRUE(music.sound);
    EXPECT_GE(music.sound->handle, 0);
    EXPECT_EQ(kit::isSoundPlaying(music.sound->handle), 1);
    EXPECT_EQ(kit::detail::soundDataMode(), 0) << "effects loaded after the music are decoded";
    EXPECT_FALSE(dir.exists("OreBgm/OreBgmConfig.dat")) << "the existing configuration was used";
}

TEST_F(MusicChoice, NumberSixteenPlaysNothing) {
    const PlayMusic music = startPlayMusic(16);
    EXPECT_EQ(music.number, 16);
    // Even without music there is a sound object, with handle -1 inside; code that reads the
    // handle needs no separate null case for number 16.
    ASSERT_TRUE(music.sound);
    EXPECT_EQ(music.sound->handle, -1);
    EXPECT_EQ(kit::detail::soundDataMode(), 0);
}

}  // namespace
