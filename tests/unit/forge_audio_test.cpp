// The forge's sounds as the game meets them: every effect and music file the screens load exists
// under its game spelling, effects are short, quiet at both ends and below full scale, the chain
// chimes climb, music loops without a seam at each loop start the game uses, and the output is the
// same bytes every time it is made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/composer.h"
#include "audio/music_tracks.h"
#include "audio/sound_effects.h"
#include "audio/writers.h"
#include "platform/detail.h"
#include "platform/kit.h"
#include "platform/sound/ogg_decoder.h"

namespace {

namespace fa = forge::audio;

const std::string kGameDir = RUNEPO_FORGED_GAME_DIR;

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Resolves a path as the game spells it, through the game's own case-folding file layer.
std::string resolveGamePath(const std::string& gamePath) {
    char old[4096];
    if (!getcwd(old, sizeof old)) return {};
    if (chdir(kGameDir.c_str()) != 0) return {};
    std::string found = kit::detail::resolveExisting(gamePath);
    if (!found.empty() && found[0] != '/') found = kGameDir + "/" + found;
    if (chdir(old) != 0) return {};
    return found;
}

// A 16-bit PCM WAV read back: its format fields and samples scaled to ±1.
struct Wav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<float> samples;
};

Wav readWav(const std::vector<std::uint8_t>& b) {
    auto u16 = [&](std::size_t at) { return int(b[at] | (b[at + 1] << 8)); };
    auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at)) | (std::uint32_t(u16(at + 2)) << 16); };
    Wav wav;
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF") return wav;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        const std::uint32_t size = u32(at + 4);
        if (id == "fmt ") {
            wav.format = u16(at + 8);
            wav.channels = u16(at + 10);
            wav.rate = int(u32(at + 12));
            wav.bits = u16(at + 22);
        } else if (id == "data") {
            for (std::size_t i = 0; i + 1 < size && at + 8 + i + 1 < b.size(); i += 2)
                wav.samples.push_back(float(std::int16_t(u16(at + 8 + i))) / 32768.0f);
        }
        at += 8 + size + (size & 1);
    }
    return wav;
}

// A music file decoded by the game's decoder: interleaved stereo frames.
struct Music {
    int rate = 0;
    std::int64_t fileBytes = 0;
    std::vector<float> pcm;
    std::int64_t frames() const { return std::int64_t(pcm.size() / 2); }
};

Music decode(const std::string& path) {
    Music music;
    auto bytes = std::make_shared<std::vector<unsigned char>>();
    const std::vector<std::uint8_t> raw = readFile(path);
    bytes->assign(raw.begin(), raw.end());
    music.fileBytes = std::int64_t(raw.size());
    auto decoder = kit::detail::OggDecoder::fromMemory(bytes);
    if (!decoder) return music;
    music.rate = decoder->rate();
    std::vector<float> chunk(4096 * 2);
    for (int n; (n = decoder->read(chunk.data(), 4096)) > 0;)
        music.pcm.insert(music.pcm.end(), chunk.begin(), chunk.begin() + n * 2);
    return music;
}

std::string musicPath(std::string_view file) { return kGameDir + "/Material/Snd/BGM/" + std::string(file); }
std::string effectPath(std::string_view file) { return kGameDir + "/Material/Snd/SE/" + std::string(file); }

TEST(ForgeAudio, EveryGameSpellingOfASoundResolvesToAFile) {
    // The names as the screens spell them, both spellings of the title music included.
    const char* const kGamePaths[] = {
        "Material/Snd/SE/launch.wav",      "Material/Snd/SE/Erase.wav",
        "Material/Snd/SE/Move.wav",        "Material/Snd/SE/Explosion.wav",
        "Material/Snd/SE/Alert03.wav",     "Material/Snd/SE/6813-33.wav",
        "Material/Snd/SE/Rensa1.wav",      "Material/Snd/SE/Rensa2.wav",
        "Material/Snd/SE/Rensa3.wav",      "Material/Snd/SE/Rensa4.wav",
        "Material/Snd/SE/Rensa5.wav",      "Material/Snd/SE/Rensa6.wav",
        "Material/Snd/SE/Rensa7.wav",      "Material/Snd/SE/Rensa8.wav",
        "Material/Snd/SE/Rensa9.wav",      "Material/Snd/SE/Rensa10.wav",
        "Material/Snd/SE/Count321.wav",    "Material/Snd/SE/Count0.wav",
        "Material/Snd/SE/Pause.wav",       "Material/Snd/SE/TimeOver.wav",
        "Material/Snd/SE/CharaSelect.wav", "Material/Snd/SE/Decision.wav",
        "Material/Snd/SE/logoSe.wav",      "Material/Snd/BGM/mainbgm_01.ogg",
        "Material/Snd/BGM/mainbgm_02.ogg", "Material/Snd/BGM/mainbgm_03.ogg",
        "Material/Snd/BGM/mainbgm_04.ogg", "Material/Snd/BGM/mainbgm_05.ogg",
        "Material/Snd/BGM/mainbgm_06.ogg", "Material/Snd/BGM/mainbgm_07.ogg",
        "Material/Snd/BGM/mainbgm_12.ogg", "Material/Snd/BGM/mainbgm_13.ogg",
        "Material/Snd/BGM/mainbgm_14.ogg", "Material/Snd/BGM/MainBgm_14.ogg",
        "Material/Snd/BGM/menubgm.ogg",    "Material/Snd/BGM/SelectBgm.ogg",
    };
    for (const char* path : kGamePaths) EXPECT_FALSE(resolveGamePath(path).empty()) << path;
}

TEST(ForgeAudio, EffectsAreShortCleanDistinctClips) {
    std::set<std::vector<float>> seen;
    for (const fa::EffectEntry& e : fa::kEffects) {
        SCOPED_TRACE(std::string(e.file));
        const Wav wav = readWav(readFile(effectPath(e.file)));
        EXPECT_EQ(wav.format, 1);
        EXPECT_EQ(wav.bits, 16);
        EXPECT_EQ(wav.rate, 44100);
        ASSERT_GT(wav.samples.size(), 1000u);
        EXPECT_LT(wav.samples.size(), 2u * 44100u * std::size_t(wav.channels));
        float peak = 0.0f;
        for (float s : wav.samples) peak = std::max(peak, std::fabs(s));
        EXPECT_LE(peak, 0.8913f);  // -1 dBFS
        EXPECT_GT(peak, 0.2f);
        // Starts and ends at silence: no click when played or cut off at its end.
        EXPECT_LT(std::fabs(wav.samples.front()), 0.002f);
        EXPECT_LT(std::fabs(wav.samples.back()), 0.002f);
        EXPECT_TRUE(seen.insert(wav.samples).second) << "same samples as another effect";
    }
}

// The strongest period of the first note of a chain chime, as a frequency.
double firstNotePitch(const std::vector<float>& s) {
    const std::size_t from = 44100 / 200, to = 44100 * 40 / 1000;  // the root alone sounds here
    double best = -1.0;
    int bestLag = 0;
    for (int lag = 44100 / 2000; lag <= 44100 / 200; ++lag) {
        double sum = 0.0, energy = 0.0;
        for (std::size_t i = from; i < to; ++i) {
            sum += double(s[i]) * s[i + std::size_t(lag)];
            energy += double(s[i + std::size_t(lag)]) * s[i + std::size_t(lag)];
        }
        const double score = sum / std::sqrt(energy + 1e-12);
        if (score > best * 1.02) {
            best = score;
            bestLag = lag;
        }
    }
    return 44100.0 / bestLag;
}

TEST(ForgeAudio, ChainChimesRiseInPitchFromOneToTen) {
    double previous = 0.0;
    for (int n = 1; n <= 10; ++n) {
        const Wav wav = readWav(readFile(effectPath("Rensa" + std::to_string(n) + ".wav")));
        ASSERT_GT(wav.samples.size(), 4000u);
        const double hz = firstNotePitch(wav.samples);
        EXPECT_GT(hz, previous * 1.03) << "Rensa" << n;
        previous = hz;
    }
}

// The loop starts the game uses for a file: the play table's, and the menu's where it differs.
std::vector<int> loopStartsOf(const fa::TrackPlan& plan) {
    std::vector<int> starts{plan.loopMs};
    if (plan.gridShiftMs > 0) starts.push_back(plan.loopMs + plan.gridShiftMs);
    return starts;
}

// The 99th percentile of the sample-to-sample change of channel `c` in frames [from, to).
float ordinaryChange(const Music& m, std::int64_t from, std::int64_t to, int c) {
    std::vector<float> steps;
    for (std::int64_t f = from + 1; f < to; ++f)
        steps.push_back(std::fabs(m.pcm[std::size_t(f) * 2 + std::size_t(c)] -
                                  m.pcm[std::size_t(f - 1) * 2 + std::size_t(c)]));
    std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 99 / 100), steps.end());
    return steps[steps.size() * 99 / 100];
}

class ForgedTrack : public ::testing::TestWithParam<fa::TrackPlan> {};

TEST_P(ForgedTrack, HasTheRightFormatLengthAndLevel) {
    const fa::TrackPlan& plan = GetParam();
    const Music m = decode(musicPath(plan.file));
    ASSERT_EQ(m.rate, 44100);
    const double seconds = double(m.frames()) / m.rate;
    EXPECT_GE(seconds, 45.0);
    EXPECT_LE(seconds, 100.0);
    const double kbps = double(m.fileBytes) * 8.0 / seconds / 1000.0;
    EXPECT_GT(kbps, 70.0);
    EXPECT_LT(kbps, 125.0);
    float peak = 0.0f;
    for (float s : m.pcm) peak = std::max(peak, std::fabs(s));
    EXPECT_LE(peak, 0.8913f);  // -1 dBFS
    EXPECT_GT(peak, 0.3f);
}

TEST_P(ForgedTrack, LoopsWithoutASeamAndTheIntroEndsAtTheLoopStart) {
    const fa::TrackPlan& plan = GetParam();
    const Music m = decode(musicPath(plan.file));
    const std::int64_t end = m.frames();
    for (int ms : loopStartsOf(plan)) {
        SCOPED_TRACE("loop start " + std::to_string(ms) + " ms");
        const std::int64_t loop = fa::loopFrame(ms);
        ASSERT_LT(loop + 44100, end);
        for (int c = 0; c < 2; ++c) {
            const float ordinary = ordinaryChange(m, loop, end, c);
            const float last = m.pcm[std::size_t(end - 1) * 2 + std::size_t(c)];
            const float join = m.pcm[std::size_t(loop) * 2 + std::size_t(c)];
            EXPECT_LE(std::fabs(join - last), ordinary) << "channel " << c;
        }
    }
    if (plan.loopMs > 0) {
        // The intro's last moments are the loop's last moments, so the first pass into the loop
        // sounds exactly like every later one.
        const std::int64_t loop = fa::loopFrame(plan.loopMs), n = 4096;
        double diff = 0.0, level = 0.0;
        for (std::int64_t i = 0; i < n * 2; ++i) {
            const float a = m.pcm[std::size_t(loop * 2 - n * 2 + i)],
                        b = m.pcm[std::size_t(end * 2 - n * 2 + i)];
            diff += double(a - b) * (a - b);
            level += double(b) * b;
        }
        EXPECT_LT(std::sqrt(diff / level), 0.2);
    }
}

TEST(ForgeAudio, TheKitLoopsTheTitleMusicBackToWhereTheIntroHandedOver) {
    // The title screen's way: the other spelling, kept compressed in memory, loop start 9580 ms.
    const std::int64_t fileFrames = decode(musicPath("mainbgm_14.ogg")).frames();
    char old[4096];
    ASSERT_TRUE(getcwd(old, sizeof old));
    ASSERT_EQ(chdir(kGameDir.c_str()), 0);
    kit::detail::soundInit(false);
    kit::setSoundDataMode(2);
    const int title = kit::loadSound("Material/Snd/BGM/MainBgm_14.ogg");
    kit::setSoundDataMode(0);
    ASSERT_GE(title, 0);
    kit::setSoundLoopStart(9580, title);
    ASSERT_EQ(kit::playSound(title, 3), 0);
    const std::int64_t rate = kit::detail::mixerRate();
    const std::int64_t end = fileFrames * rate / 44100, loop = std::int64_t(9580) * rate / 1000;
    std::vector<float> out(std::size_t(end + 8192) * 2);
    for (std::int64_t done = 0; done < end + 8192; done += 1024)
        kit::detail::mixAudio(out.data() + done * 2, int(std::min<std::int64_t>(1024, end + 8192 - done)));
    EXPECT_EQ(kit::isSoundPlaying(title), 1);
    kit::deleteSound(title);
    kit::detail::soundShutdown();
    ASSERT_EQ(chdir(old), 0);
    // What follows the jump back sounds like the first arrival at the loop start.
    double diff = 0.0, level = 0.0;
    for (std::int64_t k = 64; k < 8192; ++k) {
        for (int c = 0; c < 2; ++c) {
            const float first = out[std::size_t(loop + k) * 2 + std::size_t(c)];
            const float again = out[std::size_t(end + k) * 2 + std::size_t(c)];
            diff += double(first - again) * (first - again);
            level += double(first) * first;
        }
    }
    EXPECT_LT(std::sqrt(diff / level), 0.2);
}

// The loudest moment the game can make: the densest forged track at its loudest instant with
// every effect started at once, mixed by the kit. It stays inside full scale, and no stretch of it
// is cut flat.
TEST(ForgeAudio, EveryEffectAtOnceOverTheLoudestMusicStaysInsideFullScale) {
    std::string loudest;
    double loudestPower = 0.0;
    std::int64_t peakFrame = 0;
    int sourceRate = 0;
    for (const fa::TrackPlan& t : fa::kTracks) {
        const Music m = decode(musicPath(t.file));
        double power = 0.0;
        std::size_t peakAt = 0;
        for (std::size_t i = 0; i < m.pcm.size(); ++i) {
            power += double(m.pcm[i]) * m.pcm[i];
            if (std::fabs(m.pcm[i]) > std::fabs(m.pcm[peakAt])) peakAt = i;
        }
        power /= double(std::max<std::size_t>(m.pcm.size(), 1));
        if (power > loudestPower) {
            loudestPower = power, loudest = t.file, sourceRate = m.rate;
            peakFrame = std::int64_t(peakAt / 2);
        }
    }
    ASSERT_FALSE(loudest.empty());
    SCOPED_TRACE(loudest);
    char old[4096];
    ASSERT_TRUE(getcwd(old, sizeof old));
    ASSERT_EQ(chdir(kGameDir.c_str()), 0);
    kit::detail::soundInit(false);
    kit::setSoundDataMode(0);
    const int music = kit::loadSound(("Material/Snd/BGM/" + loudest).c_str());
    std::vector<int> effects;
    for (const fa::EffectEntry& e : fa::kEffects)
        effects.push_back(kit::loadSound(("Material/Snd/SE/" + std::string(e.file)).c_str()));
    ASSERT_GE(music, 0);
    ASSERT_EQ(kit::playSound(music, 3), 0);
    const std::int64_t rate = kit::detail::mixerRate();
    // The effects start 20 ms before the music's peak, so their own attacks meet it.
    std::vector<float> out(2 * 1024);
    for (std::int64_t left = peakFrame * rate / sourceRate - rate / 50; left > 0; left -= 1024)
        kit::detail::mixAudio(out.data(), int(std::min<std::int64_t>(1024, left)));
    for (int effect : effects) EXPECT_EQ(kit::playSound(effect, 1), 0);
    out.assign(std::size_t(rate) * 2 * 2, 0.0f);  // two seconds
    for (std::size_t done = 0; done < out.size() / 2; done += 1024)
        kit::detail::mixAudio(out.data() + done * 2, int(std::min<std::size_t>(1024, out.size() / 2 - done)));
    kit::detail::soundShutdown();
    ASSERT_EQ(chdir(old), 0);
    float peak = 0.0f;
    int flatTops = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        peak = std::max(peak, std::fabs(out[i]));
        if (i >= 4 && std::fabs(out[i]) > 0.75f && out[i] == out[i - 2] && out[i] == out[i - 4]) ++flatTops;
    }
    EXPECT_LT(peak, 1.0f);
    EXPECT_GT(peak, 0.9f) << "not the loud moment it should be";
    EXPECT_EQ(flatTops, 0);
}

INSTANTIATE_TEST_SUITE_P(Music, ForgedTrack, ::testing::ValuesIn(fa::kTracks),
                         [](const ::testing::TestParamInfo<fa::TrackPlan>& info) {
                             std::string name(info.param.file.substr(0, info.param.file.find('.')));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(ForgeAudio, MakingTheSoundsAgainGivesTheSameBytes) {
    for (const fa::EffectEntry& e : fa::kEffects) {
        std::vector<float> clip = e.make(e.variant);
        fa::finishEffect(clip, e.peakDb);
        const std::string path = ::testing::TempDir() + "forge_audio_again.wav";
        ASSERT_TRUE(fa::writeWav(path, clip));
        EXPECT_EQ(readFile(path), readFile(effectPath(e.file))) << e.file;
    }
    // The shortest track, composed and encoded again in this process.
    const fa::TrackPlan* shortest = &fa::kTracks[0];
    for (const fa::TrackPlan& t : fa::kTracks)
        if (t.bodyBars * t.beatsPerBar < shortest->bodyBars * shortest->beatsPerBar && t.loopMs == 0)
            shortest = &t;
    const std::vector<std::uint8_t> again = fa::encodeVorbis(fa::composeTrack(*shortest), shortest->seed);
    EXPECT_TRUE(again == readFile(musicPath(shortest->file))) << shortest->file;
}

}  // namespace
