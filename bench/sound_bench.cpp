// The cost of the kit's mixer: one second of audio from three decoded voices, and from one Ogg
// Vorbis voice decoded (and resampled from 44100 Hz) while it plays.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>
#include <vorbis/codec.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/detail.h"
#include "platform/kit.h"

namespace {

// Times how long the kit takes to mix one second of sound, using test sounds synthesised in
// memory. toneWav and musicOgg build whole file contents as byte strings, and TempFile puts them
// on disk because the kit loads sounds by path. Each benchmark then starts the sound system, sets
// the data mode, loads and plays, in that order, before the timed loop calls mixOneSecond.
// Playback runs on from one iteration to the next instead of restarting.
constexpr int kMixerRate = 48000;
constexpr int kDeviceFrames = 1024;

// Low byte first, as WAV needs. Masking also gives negative samples in two's complement: -8000 is
// 0xE0C0 and becomes C0 E0.
std::string le16(int v) { return {char(v & 255), char((v >> 8) & 255)}; }
std::string le32(std::uint32_t v) { return le16(int(v & 0xFFFF)) + le16(int(v >> 16)); }

// One second of a stereo 16-bit tone as a WAV file.
std::string toneWav() {
    std::string data;
    for (int i = 0; i < kMixerRate; ++i) {
        const int v = int(8000 * std::sin(i * 0.05));
        data += le16(v) + le16(-v);
    }
    const std::string fmt = "fmt " + le32(16) + le16(1) + le16(2) + le32(kMixerRate) + le32(kMixerRate * 4) +
                            le16(4) + le16(16);
    const std::string chunks = fmt + "data" + le32(std::uint32_t(data.size())) + data;
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 +
    // 192000 for the data chunk make 192036.
    return "RIFF" + le32(std::uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

// Ten seconds of stereo music-like sound at 44100 Hz as Ogg Vorbis; empty when the encoder
// library is not installed (the benchmark program does not link it, so it is looked up at run time).
std::string musicOgg() {
    void* library = dlopen("libvorbisenc.so.2", RTLD_NOW);
    if (!library) return {};
    using InitVbr = int (*)(vorbis_info*, long, long, float);
    auto initVbr = reinterpret_cast<InitVbr>(dlsym(library, "vorbis_encode_init_vbr"));
    constexpr int kRate = 44100;
    vorbis_info info;
    vorbis_info_init(&info);
    std::string out;
    // A missing symbol or a refused setup leaves the result empty, which the caller treats like a
    // missing library.
    if (initVbr && initVbr(&info, 2, kRate, 0.5f) == 0) {
        vorbis_comment comment;
        vorbis_comment_init(&comment);
        vorbis_dsp_state dsp;
        vorbis_analysis_init(&dsp, &info);
        vorbis_block block;
        vorbis_block_init(&dsp, &block);
        ogg_stream_state stream;
        ogg_stream_init(&stream, 1);
        ogg_page page;
        // The page points into the stream's own memory, so its bytes are copied out before the
        // next call on the stream.
        auto appendPage = [&] {
            out.append(reinterpret_cast<const char*>(page.header), std::size_t(page.header_len));
            out.append(reinterpret_cast<const char*>(page.body), std::size_t(page.body_len));
        };
        ogg_packet header, commentHeader, codeHeader;
        vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
        // The three headers must come first and in this order, and flushing them starts the audio
        // on a fresh page, as Vorbis in Ogg requires.
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &commentHeader);
        ogg_stream_packetin(&stream, &codeHeader);
        while (ogg_stream_flush(&stream, &page)) appendPage();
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
        // Whole blocks only: 441000 frames take 431 blocks of 1024, so the sound runs 344 frames
        // past ten seconds.
        for (int pos = 0; pos < 10 * kRate; pos += 1024) {
            float** buffer = vorbis_analysis_buffer(&dsp, 1024);
            for (int i = 0; i < 1024; ++i) {
                const double t = double(pos + i) / kRate;
                buffer[0][i] = float(0.3 * std::sin(2 * M_PI * 220 * t) + 0.1 * std::sin(2 * M_PI * 1330 * t));
                buffer[1][i] = float(0.3 * std::sin(2 * M_PI * 330 * t) + 0.1 * std::sin(2 * M_PI * 2010 * t));
            }
            vorbis_analysis_wrote(&dsp, 1024);
            drain();
        }
        // Zero samples marks the end of the stream. Draining again gets the packets still held
        // back, and the flush writes the last, partly filled page.
        vorbis_analysis_wrote(&dsp, 0);
        drain();
        while (ogg_stream_flush(&stream, &page)) appendPage();
        ogg_stream_clear(&stream);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
    }
    vorbis_info_clear(&info);
    // Unloaded last, since the setup in info can refer to the encoder library's tables until it is
    // cleared.
    dlclose(library);
    return out;
}

// Writes `bytes` to a file in a fresh temporary folder, removed again at the end.
class TempFile {
public:
    TempFile(const std::string& name, const std::string& bytes) {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/runepo-bench-XXXXXX";
        folder_ = mkdtemp(pattern);
        path_ = (folder_ / name).string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anyone asks for its path.
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~TempFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const char* path() const { return path_.c_str(); }

private:
    std::filesystem::path folder_;
    std::string path_;
};

// Mixes one second in device-sized buffers, as the audio callback would.
void mixOneSecond(std::vector<float>& buffer) {
    // 48000 frames take 47 calls: 46 of 1024 and a last one of 896.
    for (int done = 0; done < kMixerRate; done += kDeviceFrames) {
        kit::detail::mixAudio(buffer.data(), std::min(kDeviceFrames, kMixerRate - done));
        benchmark::DoNotOptimize(buffer.data());
    }
}

void BM_MixThreeVoicesOneSecond(benchmark::State& state) {
    const TempFile file("tone.wav", toneWav());
    kit::detail::soundInit(false);
    kit::setSoundDataMode(0);
    const int sound = kit::loadSound(file.path(), 3);
    for (int i = 0; i < 3; ++i) kit::playSound(sound, 3);
    std::vector<float> buffer(2 * kDeviceFrames);
    for (auto _ : state) mixOneSecond(buffer);
    kit::detail::soundShutdown();
}
BENCHMARK(BM_MixThreeVoicesOneSecond)->Unit(benchmark::kMicrosecond);

void BM_MixCompressedOggVoiceOneSecond(benchmark::State& state) {
    const std::string ogg = musicOgg();
    // Checked before soundInit, so the early return leaves nothing to shut down.
    if (ogg.empty()) {
        state.SkipWithError("libvorbisenc.so.2 is not installed");
        return;
    }
    const TempFile file("music.ogg", ogg);
    kit::detail::soundInit(false);
    kit::setSoundDataMode(2);
    const int sound = kit::loadSound(file.path());
    kit::setSoundLoopStart(1000, sound);
    kit::playSound(sound, 3);
    std::vector<float> buffer(2 * kDeviceFrames);
    for (auto _ : state) mixOneSecond(buffer);
    kit::detail::soundShutdown();
    kit::setSoundDataMode(0);
}
BENCHMARK(BM_MixCompressedOggVoiceOneSecond)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
