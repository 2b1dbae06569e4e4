// The kit's sound module: WAV and Ogg Vorbis loading in every data mode, and the mixer's voices,
// loops, pan and timing, read back sample by sample from the mixer.
#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/detail.h"
#include "platform/kit.h"
#include "support/temp_workdir.h"

namespace {

// WAV files written at this rate come back from the mixer frame for frame, so the tests can
// compare exact samples. It also makes one millisecond 48 frames, which the loop start cases rely
// on.
constexpr int kRate = 48000;

// Masking works on negative samples too, because they are stored in two's complement: -14400 is
// 0xC7C0 and becomes the bytes C0 C7.
std::string le16(int v) { return {char(v & 255), char((v >> 8) & 255)}; }
std::string le32(std::uint32_t v) { return le16(int(v & 0xFFFF)) + le16(int(v >> 16)); }

// A RIFF chunk, padded to an even size unless `pad` is false.
std::string chunk(const std::string& id, const std::string& body, bool pad = true) {
    // The size field is taken from the body before any padding, as RIFF demands: a body of 3 bytes
    // records 3 even though 4 follow.
    std::string c = id + le32(std::uint32_t(body.size())) + body;
    if (pad && body.size() % 2) c += '\0';
    return c;
}

// The fields are not checked against each other, so the tests can also build formats a loader has
// to refuse, such as six channels or a rate of zero.
std::string formatChunk(int channels, int bits, int rate, int tag = 1) {
    // Bytes per frame: 16-bit stereo gives 4, so 44100 Hz has a byte rate of 176400. One channel
    // of 4 bits rounds down to 0.
    const int block = channels * bits / 8;
    return chunk("fmt ", le16(tag) + le16(channels) + le32(std::uint32_t(rate)) +
                             le32(std::uint32_t(rate * block)) + le16(block) + le16(bits));
}

// Interleaved samples in the range of the bit depth (0..255 for 8 bits, signed for 16).
std::string sampleBytes(int bits, const std::vector<int>& samples) {
    // 8-bit WAV samples are unsigned with silence at 128, so callers pass 192 for half of positive
    // full scale and 64 for half of negative full scale.
    std::string s;
    for (int v : samples) s += bits == 8 ? std::string(1, char(v)) : le16(v);
    return s;
}

std::string riff(const std::string& chunks) {
    // The RIFF size covers the four bytes of "WAVE" and the chunks, but not the "RIFF" id or the
    // size field itself.
    return "RIFF" + le32(std::uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

std::string wavFile(int channels, int bits, int rate, const std::vector<int>& samples) {
    return riff(formatChunk(channels, bits, rate) + chunk("data", sampleBytes(bits, samples)));
}

// Encodes interleaved float samples as Ogg Vorbis.
std::string oggFile(int channels, int rate, const std::vector<float>& samples) {
    // Encoding runs in a fixed order: encoder settings, analysis state, the three header packets,
    // the audio in blocks, an end marker, then the cleanup. The result is lossy, so tests compare
    // decoded Ogg with other decoded Ogg and not with the input samples.
    vorbis_info info;
    vorbis_info_init(&info);
    EXPECT_EQ(vorbis_encode_init_vbr(&info, channels, rate, 0.6f), 0);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    std::string out;
    ogg_page page;
    // A page only points into memory owned by the stream, so its bytes have to be copied out
    // before the next call that changes the stream.
    auto appendPage = [&] {
        out.append(reinterpret_cast<const char*>(page.header), std::size_t(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), std::size_t(page.body_len));
    };
    // Vorbis requires these three headers first and in this order. They are flushed rather than
    // paged out, so that the audio begins on a page of its own.
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    while (ogg_stream_flush(&stream, &page)) appendPage();
    // Moves everything the encoder has ready into `out`. It has to run after each write, including
    // the empty one at the end, or finished blocks would stay behind in the encoder.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) appendPage();
            }
        }
    };
    // Division drops a trailing partial frame, so the reads below stay inside `samples`.
    const std::size_t frames = samples.size() / std::size_t(channels);
    for (std::size_t pos = 0; pos < frames; pos += 1024) {
        // The last block is shorter when the length is no multiple of 1024: 4800 frames go in as
        // four blocks of 1024 and one of 704.
        const std::size_t n = std::min<std::size_t>(1024, frames - pos);
        float** buffer = vorbis_analysis_buffer(&dsp, int(n));
        for (std::size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = samples[(pos + i) * std::size_t(channels) + std::size_t(c)];
        vorbis_analysis_wrote(&dsp, int(n));
        drain();
    }
    // Writing zero frames tells libvorbis that the input has ended. The drain after it then yields
    // the remaining blocks and marks the last packet as the end of the stream.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page)) appendPage();
    // The block is cleared before the analysis state it belongs to, and the info last, because the
    // others still refer to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// A rising tone, so that every stretch of it looks different from every other.
std::vector<float> chirp(int channels, int rate, int frames) {
    // The phase grows with the square of time, so the pitch at time t is 200 + 800t Hz, plus 50 Hz
    // for the second channel. Playing from a wrong position or swapping channels therefore changes
    // the samples. The amplitude of 0.4 is below the level at which a single tone is known to pass
    // the limiter unchanged.
    std::vector<float> s;
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        for (int c = 0; c < channels; ++c)
            s.push_back(float(0.4 * std::sin(2 * M_PI * (200 + 400 * t + 50 * c) * t)));
    }
    return s;
}

// Drives the sound module without an audio device: tests write files, load and play them, and pull
// the mixed output themselves. Sounds move forward only when a test mixes, so positions can be
// counted in exact frames.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::detail::soundInit(false);
        // The data mode affects later loads, so each test starts from mode 0 whatever ran before
        // it.
        kit::setSoundDataMode(0);
    }
    void TearDown() override {
        kit::detail::soundShutdown();
        kit::setSoundDataMode(0);
    }

    // The next `frames` stereo frames of the mixer, mixed `chunk` frames at a time.
    static std::vector<float> mix(int frames, int chunkFrames = 1024) {
        // Two floats per frame, left then right, which is why frame k is read at 2k and 2k + 1
        // throughout.
        std::vector<float> out(std::size_t(frames) * 2);
        // The final chunk is cut to what is left: 11800 frames in chunks of 777 make fifteen full
        // chunks and one of 145. `chunkFrames` must be positive or the loop would not end.
        for (int done = 0; done < frames; done += chunkFrames)
            kit::detail::mixAudio(out.data() + 2 * done, std::min(chunkFrames, frames - done));
        return out;
    }

    // Plays `sound` once to its end and returns every frame it produced.
    static std::vector<float> playToEnd(int sound) {
        EXPECT_EQ(kit::playSound(sound, 1), 0);
        std::vector<float> all;
        // The guard caps the run at a million frames, about 21 seconds, so a sound that fails to
        // end gives a failing test instead of a hang. The result is a whole number of 1000-frame
        // blocks and may end in silence, which `audibleFrames` trims.
        for (int guard = 0; kit::isSoundPlaying(sound) == 1 && guard < 1000; ++guard) {
            const auto part = mix(1000, 1000);
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }

    // Frames until the last one that is not silent.
    static int audibleFrames(const std::vector<float>& stereo) {
        // Stays 0 when everything is silent. Silent frames in the middle are counted, but a sound
        // whose own last samples are zero measures shorter than it is.
        int last = 0;
        for (std::size_t i = 0; i < stereo.size(); ++i)
            if (stereo[i] != 0.0f) last = int(i / 2) + 1;
        return last;
    }

    // Destroyed after `TearDown`, so the files are still there while the sound module shuts down.
    TempWorkdir dir_;
};

TEST_F(SoundTest, LoopedSoundContinuesFromItsLoopStartSampleExactly) {
    // The ramp climbs by 6 from -14400 to 14394 with no value repeated, so being off by a single
    // frame at the loop point fails the comparison.
    std::vector<int> ramp;
    for (int i = 0; i < 4800; ++i) ramp.push_back(i * 6 - 14400);
    dir_.write("ramp.wav", wavFile(1, 16, kRate, ramp));
    struct Case {
        int loopMs, loopFrame;
    };
    // At 48 frames a millisecond, 50 ms is frame 2400 and 99 ms is frame 4752, leaving a loop of
    // only 48 frames. 100 ms is exactly the end of the 4800 frames, and like -1 and 10000 it falls
    // back to the beginning.
    for (const Case c : {Case{50, 2400}, Case{-1, 0}, Case{99, 4752}, Case{100, 0}, Case{10000, 0}}) {
        SCOPED_TRACE(c.loopMs);
        const int sound = kit::loadSound("ramp.wav");
        ASSERT_GE(sound, 0);
        EXPECT_EQ(kit::setSoundLoopStart(c.loopMs, sound), 0);
        ASSERT_EQ(kit::playSound(sound, 3), 0);
        // An odd chunk size crosses the end in the middle of a chunk.
        const auto out = mix(4800 + 7000, 777);
        const int loopLength = 4800 - c.loopFrame;
        for (int k = 0; k < 4800 + 7000; ++k) {
            // The first pass plays from frame 0 whatever the loop start is; only the repeats begin
            // at it. With a loop start of 2400, frame 7199 reads source 4799 and frame 7200 reads
            // 2400 again.
            const int source = k < 4800 ? k : c.loopFrame + (k - 4800) % loopLength;
            // Exact equality is fair here: a 16-bit integer divided by a power of two has an exact
            // float value, and one voice at this level is not limited.
            ASSERT_EQ(out[2 * std::size_t(k)], float(ramp[std::size_t(source)]) / 32768.0f) << "frame " << k;
            ASSERT_EQ(out[2 * std::size_t(k) + 1], out[2 * std::size_t(k)]);
        }
        EXPECT_EQ(kit::isSoundPlaying(sound), 1);
        kit::deleteSound(sound);
    }
}

TEST_F(SoundTest, FourthPlayRestartsTheOldestOfThreeVoicesAndVoicesAdd) {
    // A constant level of about 0.1 turns the output into a count of voices. Three of them reach
    // only 0.3, so the limiter stays out of it.
    dir_.write("dc.wav", wavFile(1, 16, kRate, std::vector<int>(1000, 3277)));
    const int sound = kit::loadSound("dc.wav", 3);
    ASSERT_GE(sound, 0);
    const float one = 3277.0f / 32768.0f;
    std::vector<float> out;
    for (int play = 0; play < 4; ++play) {
        ASSERT_EQ(kit::playSound(sound, 1), 0);
        const auto part = mix(100);
        out.insert(out.end(), part.begin(), part.end());
    }
    EXPECT_EQ(kit::isSoundPlaying(sound), 1);
    const auto rest = mix(1200);
    out.insert(out.end(), rest.begin(), rest.end());
    // Voices started at 100, 200 and (restarted) 300 end at 1100, 1200 and 1300.
    struct Span {
        int from, to, voices;
    };
    // The fourth play, at frame 300, takes over the voice started at 0, so the count stays at
    // three. Had it been ignored, the output would drop at 1000 and 1100; had it added a voice,
    // there would be four from 300 on.
    for (const Span s : {Span{0, 100, 1}, Span{100, 200, 2}, Span{200, 1100, 3}, Span{1100, 1200, 2},
                         Span{1200, 1300, 1}, Span{1300, 1600, 0}}) {
        for (int k = s.from; k < s.to; ++k)
            ASSERT_NEAR(out[2 * std::size_t(k)], s.voices * one, 1e-6) << "frame " << k;
    }
    EXPECT_EQ(kit::isSoundPlaying(sound), 0);
}

// Runs of three or more equal samples in one channel at a level above `from`: the flat tops of a
// clipped wave.
int flatTops(const std::vector<float>& stereo, float from) {
    int runs = 0;
    // Neighbours in the same channel are two floats apart, hence the start at index 4. Each sample
    // that completes three equal ones is counted, so a plateau of five adds 3.
    for (std::size_t i = 4; i < stereo.size(); ++i)
        if (std::fabs(stereo[i]) > from && stereo[i] == stereo[i - 2] && stereo[i] == stereo[i - 4]) ++runs;
    return runs;
}

// Three voices of a loud tone together go far past full scale: the limiter brings them inside it
// with the wave's shape kept, and once they end and the gain has recovered a quiet tone passes
// bit for bit, as it does from the start.
TEST_F(SoundTest, LoudMixIsLimitedSmoothlyAndQuietMixPassesUnchanged) {
    // Each loud tone peaks at 0.73, so three of them and the quiet one can approach 2.8 times full
    // scale.
    std::vector<int> loud, quiet;
    for (int i = 0; i < 4800; ++i) loud.push_back(int(24000 * std::sin(i * 0.02)));
    for (int i = 0; i < 48000; ++i) quiet.push_back(int(20000 * std::sin(i * 0.013)));  // 0.61
    dir_.write("loud.wav", wavFile(1, 16, kRate, loud));
    dir_.write("quiet.wav", wavFile(1, 16, kRate, quiet));
    const int loudSound = kit::loadSound("loud.wav", 3);
    const int quietSound = kit::loadSound("quiet.wav");
    // `firstFrame` is how far the quiet voice has already played. It must count all frames mixed
    // since the voice started, including those where the loud tones covered it.
    auto expectQuietExact = [&](const std::vector<float>& out, int firstFrame) {
        for (std::size_t k = 0; k < out.size() / 2; ++k)
            ASSERT_EQ(out[2 * k], float(quiet[std::size_t(firstFrame) + k]) / 32768.0f) << "frame " << k;
    };
    ASSERT_EQ(kit::playSound(quietSound, 1), 0);
    expectQuietExact(mix(4800), 0);
    for (int i = 0; i < 3; ++i) kit::playSound(loudSound, 1);
    // The loud sounds are 4800 frames long, so this one block holds them from start to end.
    const auto limited = mix(4800);
    float peak = 0.0f;
    for (float v : limited) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 1.0f);
    EXPECT_GT(peak, 0.9f) << "the loud tones are heard near the top, not pushed down";
    EXPECT_EQ(flatTops(limited, 0.75f), 0);
    // The shape is kept: the limited wave crosses zero where the sum does.
    for (std::size_t k = 0; k < 4800; ++k) {
        const float sum = 3.0f * float(loud[k]) / 32768.0f + float(quiet[4800 + k]) / 32768.0f;
        // Sums close to zero are skipped, since a tiny difference there could turn the sign.
        // Elsewhere a limiter that delayed its output would fail this too, because its zero
        // crossings would come late.
        if (std::fabs(sum) > 0.05f) {
            ASSERT_EQ(limited[2 * k] > 0.0f, sum > 0.0f) << "frame " << k;
        }
    }
    // Half a second with only the quiet voice, for the gain to return to exactly 1.
    mix(48000 / 2);
    // 4800 frames before the loud part, 4800 during it and 24000 of recovery put the quiet voice
    // at frame 33600. It ends at 48000, so it is still playing throughout the check.
    expectQuietExact(mix(4800), 4800 * 2 + 48000 / 2);
}

TEST_F(SoundTest, PanAttenuatesTheOppositeChannelByHundredthsOfADecibel) {
    dir_.write("dc.wav", wavFile(1, 16, kRate, std::vector<int>(48000, 16384)));
    struct Case {
        int pan;
        float left, right;
    };
    // A positive pan lowers the left channel and a negative one the right, while the other keeps
    // its level. 600 is 6 dB, a factor of 10^(-6/20) = 0.501187, and -2000 is 20 dB, a factor of
    // 0.1 that takes 0.5 to 0.05. Values beyond 10000 either way act like 10000.
    for (const Case c :
         {Case{0, 0.5f, 0.5f}, Case{10000, 0.0f, 0.5f}, Case{-10000, 0.5f, 0.0f}, Case{20000, 0.0f, 0.5f},
          Case{-20000, 0.5f, 0.0f}, Case{600, 0.5f * 0.501187f, 0.5f}, Case{-2000, 0.5f, 0.05f}}) {
        SCOPED_TRACE(c.pan);
        const int sound = kit::loadSound("dc.wav");
        ASSERT_EQ(kit::playSound(sound, 3), 0);
        mix(100);
        // Applies to the voice already playing, and to later plays.
        EXPECT_EQ(kit::setSoundPan(c.pan, sound), 0);
        // The first frame is checked, so the new pan has to hold from the start of the next mix
        // and may not fade in.
        auto out = mix(100);
        EXPECT_NEAR(out[0], c.left, 1e-5);
        EXPECT_NEAR(out[1], c.right, 1e-5);
        kit::stopSound(sound);
        kit::playSound(sound, 1);
        out = mix(100);
        EXPECT_NEAR(out[0], c.left, 1e-5);
        EXPECT_NEAR(out[1], c.right, 1e-5);
        kit::deleteSound(sound);
    }
}

TEST_F(SoundTest, StopSoundSilencesEveryVoiceAndPlayWithoutFromStartResumes) {
    std::vector<int> ramp;
    for (int i = 0; i < 4800; ++i) ramp.push_back(i * 6 - 14400);
    dir_.write("ramp.wav", wavFile(1, 16, kRate, ramp));
    const int sound = kit::loadSound("ramp.wav");
    // Mixing between the plays spreads the voices out: when they are stopped they have played 300,
    // 200 and 100 frames.
    for (int i = 0; i < 3; ++i) {
        kit::playSound(sound, 3);
        mix(100);
    }
    EXPECT_EQ(kit::stopSound(sound), 0);
    EXPECT_EQ(kit::isSoundPlaying(sound), 0);
    // Half a second: also long enough for the limiter to recover from the three voices together.
    const auto silent = mix(24000);
    EXPECT_EQ(audibleFrames(silent), 0);

    // The last voice started had played 100 frames; fromStart 0 carries on from there.
    ASSERT_EQ(kit::playSound(sound, 1, 0), 0);
    const auto resumed = mix(10);
    // Frame 100 holds -13800. Resuming the oldest voice would give -12600 from frame 300, and a
    // restart would give -14400.
    EXPECT_EQ(resumed[0], float(ramp[100]) / 32768.0f);
}

TEST_F(SoundTest, OncePlayedSoundEndsAfterItsLengthInHeadlessFrames) {
    struct Case {
        int frames, lastFramePlaying;
    };
    // A step mixes 800 frames, a sixtieth of a second. 24000 frames are used up exactly by step
    // 30, so the sound has ended after it, while 100 frames more keep it playing until step 31.
    for (const Case c : {Case{24000, 29}, Case{24100, 30}, Case{48000, 59}}) {
        SCOPED_TRACE(c.frames);
        dir_.write("tone.wav", wavFile(1, 16, kRate, std::vector<int>(std::size_t(c.frames), 1000)));
        const int sound = kit::loadSound("tone.wav");
        ASSERT_EQ(kit::playSound(sound, 0), 0);  // type 0 plays in the background too
        for (int frame = 1; frame <= c.lastFramePlaying; ++frame) kit::detail::mixOneFrameHeadless();
        EXPECT_EQ(kit::isSoundPlaying(sound), 1);
        kit::detail::mixOneFrameHeadless();
        EXPECT_EQ(kit::isSoundPlaying(sound), 0);
        kit::deleteSound(sound);
    }
}

// What the headless report lists: each sound with a voice playing, by the file it was loaded from,
// looped or not; a sound that has ended, been stopped or never played is not there.
TEST_F(SoundTest, PlayingSoundsNameTheirFileAndWhetherTheyLoop) {
    dir_.write("short.wav", wavFile(1, 16, kRate, std::vector<int>(800, 1000)));
    dir_.write("long.wav", wavFile(1, 16, kRate, std::vector<int>(48000, 1000)));
    const int once = kit::loadSound("short.wav");
    // The path is given with "./" to show that the report keeps the name as it was passed to
    // `loadSound`.
    const int looped = kit::loadSound("./long.wav", 3);
    const int stopped = kit::loadSound("long.wav");
    kit::loadSound("short.wav");  // never played
    kit::playSound(once, 1);
    kit::playSound(looped, 1);
    // This sound now has one voice playing once and one looping. It is still listed a single time,
    // and the looping voice makes it count as looped.
    kit::playSound(looped, 3);
    kit::playSound(stopped, 3);
    kit::stopSound(stopped);
    using Playing = std::vector<std::pair<std::string, bool>>;
    auto playing = [] {
        Playing out;
        for (const auto& p : kit::detail::playingSounds()) out.emplace_back(p.file, p.looped);
        // Sorted so that the test does not depend on the order in which the module lists its
        // sounds.
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(playing(), (Playing{{"./long.wav", true}, {"short.wav", false}}));
    // Longer than the 800 frames of the short sound, so it ends, and far shorter than the long
    // one.
    mix(1000);
    EXPECT_EQ(playing(), (Playing{{"./long.wav", true}}));
}

TEST_F(SoundTest, EveryDataModePlaysTheSameSamples) {
    std::vector<int> ramp;
    for (int i = 0; i < 3000; ++i) ramp.push_back(i * 10 - 15000);
    dir_.write("ramp.wav", wavFile(1, 16, kRate, ramp));
    dir_.write("mono48.ogg", oggFile(1, 48000, chirp(1, 48000, 30000)));
    dir_.write("stereo44.ogg", oggFile(2, 44100, chirp(2, 44100, 30000)));
    // The ramp covers WAV, the first Ogg needs no resampling, and the second adds stereo and a
    // conversion from 44100 Hz, where 30000 frames become about 32653.
    for (const char* file : {"ramp.wav", "mono48.ogg", "stereo44.ogg"}) {
        SCOPED_TRACE(file);
        kit::setSoundDataMode(0);
        const int decoded = kit::loadSound(file);
        ASSERT_GE(decoded, 0);
        const auto reference = playToEnd(decoded);
        const int length = audibleFrames(reference);
        // Guards the comparison itself: with a silent or very short reference the loops below
        // would check next to nothing.
        EXPECT_GT(length, 2900);
        for (int mode : {2, 3}) {
            SCOPED_TRACE(mode);
            kit::setSoundDataMode(mode);
            const int sound = kit::loadSound(file);
            ASSERT_GE(sound, 0);
            const auto out = playToEnd(sound);
            EXPECT_NEAR(audibleFrames(out), length, 2);
            for (std::size_t i = 0; i < std::size_t(length) * 2 && i < out.size(); ++i)
                ASSERT_NEAR(out[i], reference[i], 1e-4) << "sample " << i;
        }
    }
}

TEST_F(SoundTest, OggVoicesLoopFromTheLoopStart) {
    dir_.write("chirp.ogg", oggFile(1, 48000, chirp(1, 48000, 48000)));
    const int decoded = kit::loadSound("chirp.ogg");
    const auto reference = playToEnd(decoded);
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        kit::setSoundDataMode(mode);
        const int sound = kit::loadSound("chirp.ogg");
        ASSERT_GE(sound, 0);
        // 250 ms is frame 12000, so the repeats are 36000 frames long. The 40000 frames checked
        // after the first pass cross the end once more: k = 35999 reads source 47999 and k = 36000
        // reads 12000.
        kit::setSoundLoopStart(250, sound);
        ASSERT_EQ(kit::playSound(sound, 3), 0);
        const auto out = mix(48000 + 40000, 1024);
        for (int k = 0; k < 40000; ++k) {
            const std::size_t source = std::size_t(12000 + k % 36000);
            ASSERT_NEAR(out[2 * std::size_t(48000 + k)], reference[2 * source], 1e-4) << "frame " << k;
        }
        EXPECT_EQ(kit::isSoundPlaying(sound), 1);
        kit::deleteSound(sound);
    }
}

TEST_F(SoundTest, StreamedSoundsReadTheFileWhenPlayedAndCompressedOnesDoNot) {
    const std::string ogg = oggFile(1, 48000, chirp(1, 48000, 4800));
    struct Case {
        int mode, playAfterRemoval;
    };
    // Mode 3 needs the file again at play time, so playing fails once it is gone. Modes 2 and 0
    // took what they need while loading.
    for (const Case c : {Case{3, -1}, Case{2, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.mode);
        // Written anew for each case, because the previous one removed it.
        dir_.write("gone.ogg", ogg);
        kit::setSoundDataMode(c.mode);
        const int sound = kit::loadSound("gone.ogg");
        ASSERT_GE(sound, 0);
        std::filesystem::remove(dir_.path() / "gone.ogg");
        EXPECT_EQ(kit::playSound(sound, 1), c.playAfterRemoval);
        kit::deleteSound(sound);
    }
}

TEST_F(SoundTest, DataModeAboveThreeIsRefusedAndLeavesTheModeAlone) {
    struct Case {
        int mode, result, after;
    };
    ASSERT_EQ(kit::setSoundDataMode(2), 0);
    // The order matters, since a refused mode must leave the one set before it. Starting from 2,
    // the value 4 leaves 2 and 99 leaves 3, while 1 and -5 are accepted and give mode 0.
    for (const Case c :
         {Case{4, -1, 2}, Case{3, 0, 3}, Case{99, -1, 3}, Case{1, 0, 0}, Case{2, 0, 2}, Case{-5, 0, 0}}) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(kit::setSoundDataMode(c.mode), c.result);
        EXPECT_EQ(kit::detail::soundDataMode(), c.after);
    }
}

TEST_F(SoundTest, BadFilesGiveNoHandleAndBadHandlesAreRefused) {
    const std::string good = wavFile(1, 16, kRate, std::vector<int>(100, 5));
    const std::string ogg = oggFile(1, 48000, chirp(1, 48000, 4800));
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each entry breaks one thing and keeps the rest plausible. The 24-bit data holds 20 whole
    // frames and the six-channel data 10, so it is the format that gets refused and not the
    // length. The cut header stops after 10 of the 16 bytes of the format body.
    const Case cases[] = {
        {"empty", ""},
        {"riff only", "RIFF"},
        {"garbage", std::string(300, '\x5a')},
        {"header cut", good.substr(0, 30)},
        {"no samples", riff(formatChunk(1, 16, kRate) + chunk("data", ""))},
        {"no format", riff(chunk("data", sampleBytes(16, {1, 2, 3})))},
        {"compressed format", riff(formatChunk(1, 4, kRate, 2) + chunk("data", std::string(64, 'x')))},
        {"24-bit", riff(formatChunk(1, 24, kRate) + chunk("data", std::string(60, 'x')))},
        {"six channels", riff(formatChunk(6, 16, kRate) + chunk("data", std::string(120, 'x')))},
        {"zero rate", riff(formatChunk(1, 16, 0) + chunk("data", std::string(120, 'x')))},
        {"ogg cut", ogg.substr(0, 60)},
        {"ogg headers only", ogg.substr(0, 200)},
        {"ogg garbage", "OggS" + std::string(500, '\x33')},
    };
    for (int mode : {0, 2, 3}) {
        kit::setSoundDataMode(mode);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            // The extension says nothing about the type, so the loader has only the bytes to go
            // by.
            dir_.write("bad.snd", c.bytes);
            EXPECT_EQ(kit::loadSound("bad.snd"), -1);
        }
        EXPECT_EQ(kit::loadSound("missing.wav"), -1);
        EXPECT_EQ(kit::loadSound(""), -1);
    }
    // A failed load must not leave a sound behind, in any of the modes.
    EXPECT_EQ(kit::detail::liveSoundCount(), 0);

    dir_.write("good.wav", good);
    kit::setSoundDataMode(0);
    const int stale = kit::loadSound("good.wav");
    ASSERT_GE(stale, 0);
    EXPECT_EQ(kit::deleteSound(stale), 0);
    const int fresh = kit::loadSound("good.wav");
    // A new sound must not reuse the handle just deleted, or code still holding the old one would
    // control the wrong sound.
    EXPECT_NE(fresh, stale);
    for (int handle : {-1, stale, 12345}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(kit::playSound(handle, 1), -1);
        EXPECT_EQ(kit::isSoundPlaying(handle), -1);
        EXPECT_EQ(kit::stopSound(handle), -1);
        EXPECT_EQ(kit::setSoundPan(0, handle), -1);
        EXPECT_EQ(kit::setSoundLoopStart(0, handle), -1);
        EXPECT_EQ(kit::deleteSound(handle), -1);
    }
    // The refused calls above, a play and a delete among them, must not have touched the one valid
    // sound.
    EXPECT_EQ(kit::isSoundPlaying(fresh), 0);
    EXPECT_EQ(kit::detail::liveSoundCount(), 1);
}

TEST_F(SoundTest, WavFormatsAndRatesPlayAtTheRightLevelAndLength) {
    struct Case {
        const char* name;
        int channels, bits, rate;
        std::vector<int> frame;  // one frame, repeated
        int frames;
        float left, right;
        int expectedFrames, tolerance;
    };
    // 8-bit levels are (v - 128) / 128, so 192 gives 0.5, 96 gives -0.25 and 64 gives -0.5.
    // Lengths scale by 48000 over the file's rate and round up: 1000 frames at 11025 Hz are
    // 4353.7, so 4354 are expected.
    const Case cases[] = {
        {"8-bit mono", 1, 8, kRate, {192}, 4800, 0.5f, 0.5f, 4800, 0},
        {"8-bit stereo", 2, 8, kRate, {192, 96}, 4800, 0.5f, -0.25f, 4800, 0},
        {"16-bit stereo", 2, 16, kRate, {8192, -16384}, 4800, 0.25f, -0.5f, 4800, 0},
        {"22050 Hz", 1, 16, 22050, {8192}, 22050, 0.25f, 0.25f, 48000, 0},
        {"44100 Hz stereo", 2, 16, 44100, {8192, 4096}, 4410, 0.25f, 0.125f, 4800, 0},
        {"11025 Hz 8-bit", 1, 8, 11025, {64}, 1000, -0.5f, -0.5f, 4354, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> samples;
        for (int i = 0; i < c.frames; ++i) samples.insert(samples.end(), c.frame.begin(), c.frame.end());
        dir_.write("s.wav", wavFile(c.channels, c.bits, c.rate, samples));
        const int sound = kit::loadSound("s.wav");
        ASSERT_GE(sound, 0);
        const auto out = playToEnd(sound);
        EXPECT_NEAR(audibleFrames(out), c.expectedFrames, c.tolerance);
        // Index of the left sample of the middle frame, away from the ends, where resampling could
        // blend the constant level with silence.
        const std::size_t middle = std::size_t(c.expectedFrames / 2) * 2;
        EXPECT_NEAR(out[middle], c.left, 1e-3);
        EXPECT_NEAR(out[middle + 1], c.right, 1e-3);
        kit::deleteSound(sound);
    }
}

TEST_F(SoundTest, UnusualWavLayoutsAreTolerated) {
    const std::string data = sampleBytes(16, std::vector<int>(1000, 4000));
    const std::string fmt = formatChunk(1, 16, kRate);
    struct Case {
        const char* name;
        std::string bytes;
        int frames;
    };
    // The 1 << 30 size claims far more than the file holds, so the reader must stop at the real
    // end and drop a left-over half frame. After an unpadded odd chunk the next id starts at an
    // odd offset and still has to be found. The extensible format body is 40 bytes, and its
    // sub-format begins with 1, the tag for PCM.
    const Case cases[] = {
        {"extra chunks", riff(chunk("LIST", "INFOabcd") + fmt + chunk("fact", "1234") + chunk("data", data)),
         1000},
        {"odd chunk padded", riff(fmt + chunk("junk", "abc") + chunk("data", data)), 1000},
        {"odd chunk unpadded", riff(fmt + chunk("junk", "abc", false) + chunk("data", data)), 1000},
        {"data after odd data", riff(fmt + chunk("data", data + "x")), 1000},
        {"data size past the end", riff(fmt) + "data" + le32(1u << 30) + data, 1000},
        {"half frame at the end", riff(fmt) + "data" + le32(1u << 30) + data + "x", 1000},
        {"wrong riff size", "RIFF" + le32(7) + "WAVE" + fmt + chunk("data", data), 1000},
        {"extensible",
         riff(chunk("fmt ", le16(0xFFFE) + le16(1) + le32(kRate) + le32(kRate * 2) + le16(2) + le16(16) +
                                le16(22) + le16(16) + le32(4) + le16(1) + std::string(14, '\0')) +
              chunk("data", data)),
         1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir_.write("odd.wav", c.bytes);
        const int sound = kit::loadSound("odd.wav");
        ASSERT_GE(sound, 0);
        const auto out = playToEnd(sound);
        EXPECT_EQ(audibleFrames(out), c.frames);
        EXPECT_FLOAT_EQ(out[0], 4000.0f / 32768.0f);
        kit::deleteSound(sound);
    }
}

TEST_F(SoundTest, DeletingAndShuttingDownFreeSoundsEvenWhilePlaying) {
    dir_.write("a.wav", wavFile(1, 16, kRate, std::vector<int>(48000, 3000)));
    dir_.write("b.ogg", oggFile(1, 48000, chirp(1, 48000, 4800)));
    const int a = kit::loadSound("a.wav");
    kit::setSoundDataMode(2);
    const int b = kit::loadSound("b.ogg");
    EXPECT_EQ(kit::detail::liveSoundCount(), 2);
    kit::playSound(a, 3);
    kit::playSound(b, 3);
    mix(100);
    {
        // Leaving the scope runs the owner's destructor, so the explicit delete that follows finds
        // the handle already invalid.
        kit::OwnedSound owned(a);  // an owner deletes its sound while it plays
    }
    EXPECT_EQ(kit::deleteSound(a), -1);
    EXPECT_EQ(kit::detail::liveSoundCount(), 1);
    kit::stopSound(b);
    // Silence here shows two things: `b` was stopped, and deleting `a` took its looping voice out
    // of the mixer as well.
    EXPECT_EQ(audibleFrames(mix(100)), 0);
    // Started again so that the shutdown has a playing voice to deal with.
    kit::playSound(b, 3);
    kit::detail::soundShutdown();
    EXPECT_EQ(kit::detail::liveSoundCount(), 0);
    EXPECT_EQ(kit::isSoundPlaying(b), -1);
    // Initialised again so that the shutdown in `TearDown` has a running module to close.
    kit::detail::soundInit(false);
}

// The audio device path: a real callback thread on SDL's dummy driver, and silence (not failure)
// when no driver can be opened.
TEST_F(SoundTest, AudioDeviceRunsTheMixerOrFailsSilently) {
    dir_.write("a.wav", wavFile(1, 16, kRate, std::vector<int>(4800, 3000)));
    for (const char* driver : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driver);
        // Has to be set before `soundInit`, because SDL looks at it when it opens its audio
        // driver.
        setenv("SDL_AUDIODRIVER", driver, 1);
        // The second round shows that the module can be started again after a shutdown with the
        // same driver.
        for (int round = 0; round < 2; ++round) {
            kit::detail::soundInit(true);
            // A usable rate is expected even when no device opened, since loading and playing go
            // on as usual.
            EXPECT_GT(kit::detail::mixerRate(), 0);
            const int sound = kit::loadSound("a.wav");
            ASSERT_GE(sound, 0);
            // Looped, so the sound is still playing however much the callback thread has mixed by
            // the time it is checked.
            EXPECT_EQ(kit::playSound(sound, 3), 0);
            kit::detail::mixOneFrameHeadless();
            SDL_Delay(30);
            EXPECT_EQ(kit::isSoundPlaying(sound), 1);
            // With the dummy driver, this and the delete after it run while the callback thread
            // may be mixing the same sound.
            kit::setSoundPan(5000, sound);
            EXPECT_EQ(kit::deleteSound(sound), 0);
            kit::detail::soundShutdown();
        }
    }
    // Removed so that the made-up driver name does not reach tests that run later in the same
    // process.
    unsetenv("SDL_AUDIODRIVER");
    kit::detail::soundInit(false);
}

}  // namespace
