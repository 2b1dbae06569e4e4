// Sound files of arbitrary bytes: the WAV parser, the Ogg Vorbis decoder from memory, and the
// whole load of a sound from a file in the decoded and the kept-compressed data modes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "platform/sound/ogg_decoder.h"
#include "platform/sound/sound_source.h"
#include "platform/sound/wav_file.h"

namespace {

constexpr int kMixerRate = 44100;
constexpr int kChunkFrames = 1024;

void checkWav(const std::uint8_t* data, std::size_t size) {
    kit::detail::WavPcm wav;
    if (!kit::detail::parseWav(data, size, wav)) return;
    if (wav.data < data || wav.bytes == 0 || wav.bytes > size ||
        std::size_t(wav.data - data) > size - wav.bytes)
        fuzz::fail("WAV samples point outside the file");
    const std::size_t frame = std::size_t(wav.channels) * (wav.format == AUDIO_U8 ? 1 : 2);
    if ((wav.channels != 1 && wav.channels != 2) || wav.rate <= 0 || wav.bytes % frame != 0)
        fuzz::fail("WAV format out of range");
}

// Reads the whole stream, then seeks to its middle and reads on; the decoder must stay in bounds.
void checkOgg(const std::uint8_t* data, std::size_t size) {
    auto bytes = std::make_shared<std::vector<unsigned char>>(data, data + size);
    auto decoder = kit::detail::OggDecoder::fromMemory(bytes);
    if (!decoder) return;
    if (decoder->rate() <= 0 || decoder->totalFrames() <= 0) fuzz::fail("Ogg opened without frames");
    std::vector<float> out(2 * kChunkFrames);
    // Vorbis packets hold at most 8192 samples and every one takes some bytes: this bounds a
    // healthy decode of `size` bytes with a wide margin.
    const std::int64_t limit = 8192 * std::int64_t(size + 1);
    std::int64_t total = 0;
    for (int n; (n = decoder->read(out.data(), kChunkFrames)) > 0;) {
        if (n > kChunkFrames) fuzz::fail("Ogg read more frames than asked");
        total += n;
        if (total > limit) fuzz::fail("Ogg decode does not end");
    }
    if (decoder->seek(decoder->totalFrames() / 2))
        for (int i = 0; i < 4 && decoder->read(out.data(), kChunkFrames) > 0; ++i) {
        }
}

void checkLoad(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::scratchFolder() + "/sound";
    fuzz::writeWhole(path, data, size);
    for (int mode : {0, 2}) {
        kit::detail::SoundSource source;
        if (!kit::detail::loadSoundSource(path.c_str(), mode, kMixerRate, source)) continue;
        if (source.decoded() && (source.pcm.empty() || source.pcm.size() % 2 != 0))
            fuzz::fail("decoded sound is not whole stereo frames");
        if (!source.decoded()) {
            auto decoder = source.openDecoder();
            if (!decoder) fuzz::fail("a compressed sound that loaded cannot be opened again");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkWav(data, size);
    checkOgg(data, size);
    checkLoad(data, size);
    return 0;
}
