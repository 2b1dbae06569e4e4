/*
 * Turns a sound file into decoded samples for the mixer, or into an Ogg source that is decoded
 * later. loadSoundSource picks the path from the data mode and the first bytes. decodeWav and
 * decodeOgg both feed pieces through a MixerRateSink, which appends to the pcm vector; streamed
 * and compressed sources store only what openDecoder needs, plus rate and length. A sink needs
 * finish after its last add, or the end of the resampled sound is lost.
 */
#include "platform/sound/sound_source.h"

#include <SDL.h>

#include <algorithm>

#include "platform/kit.h"
#include "platform/sound/resampler.h"
#include "platform/sound/wav_file.h"

namespace kit::detail {
namespace {

constexpr int kChunkFrames = 4096;

// Appends stereo float pieces at the source rate to `out` at the mixer rate.
class MixerRateSink {
public:
    MixerRateSink(int sourceRate, int mixerRate, std::vector<float>& out)
        : same_(sourceRate == mixerRate), resampler_(sourceRate, mixerRate, kChunkFrames), out_(out),
          piece_(2 * std::size_t(kChunkFrames)) {}

    // At most kChunkFrames frames at a time.
    void add(const float* stereo, int frames) {
        if (same_) {
            out_.insert(out_.end(), stereo, stereo + 2 * std::size_t(frames));
            return;
        }
        resampler_.push(stereo, frames);
        drain();
    }
    void finish() {
        resampler_.finish();
        drain();
    }

private:
    void drain() {
        // Pulls until the resampler gives no more frames, because one push can yield more than
        // piece_ holds: 4096 frames going from 22050 to 44100 Hz make about 8192.
        while (const int n = resampler_.pull(piece_.data(), kChunkFrames))
            out_.insert(out_.end(), piece_.data(), piece_.data() + 2 * std::size_t(n));
    }

    bool same_;
    Resampler resampler_;
    std::vector<float>& out_;
    std::vector<float> piece_;
};

// Converts the samples to float stereo with SDL's converter, piece by piece, then to the mixer rate.
bool decodeWav(const std::vector<unsigned char>& bytes, int mixerRate, std::vector<float>& out) {
    WavPcm wav;
    if (!parseWav(bytes.data(), bytes.size(), wav)) return false;
    SDL_AudioCVT cvt;
    // The rate is the same on both sides, so SDL changes only sample format and channel count; the
    // sink changes the rate.
    if (SDL_BuildAudioCVT(&cvt, wav.format, Uint8(wav.channels), wav.rate, AUDIO_F32SYS, 2, wav.rate) < 0)
        return false;
    const std::size_t frameBytes = std::size_t(wav.channels) * (wav.format == AUDIO_U8 ? 1 : 2);
    const std::size_t chunkBytes = kChunkFrames * frameBytes;
    // SDL converts in place, so the buffer needs room for the grown result: a full piece of 8-bit
    // mono is 4096 bytes but becomes 4096 * 2 * 4 = 32768 bytes of float stereo.
    std::vector<Uint8> buffer(chunkBytes * std::size_t(std::max(cvt.len_mult, 1)));
    // One second at 22050 Hz for a 44100 Hz mixer reserves (44100 + 4) * 2 = 88208 floats.
    out.reserve(std::size_t(double(wav.bytes / frameBytes) * mixerRate / wav.rate + 4) * 2);
    MixerRateSink sink(wav.rate, mixerRate, out);
    for (std::size_t pos = 0; pos < wav.bytes; pos += chunkBytes) {
        const std::size_t n = std::min(chunkBytes, wav.bytes - pos);
        std::copy(wav.data + pos, wav.data + pos + n, buffer.begin());
        cvt.buf = buffer.data();
        cvt.len = int(n);
        if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return false;
        const int converted = cvt.needed ? cvt.len_cvt : cvt.len;
        sink.add(reinterpret_cast<const float*>(buffer.data()), converted / int(2 * sizeof(float)));
    }
    sink.finish();
    return !out.empty();
}

bool decodeOgg(OggDecoder& decoder, int mixerRate, std::vector<float>& out) {
    std::vector<float> chunk(2 * std::size_t(kChunkFrames));
    MixerRateSink sink(decoder.rate(), mixerRate, out);
    for (;;) {
        const int frames = decoder.read(chunk.data(), kChunkFrames);
        if (frames <= 0) break;  // a damaged tail keeps what was decoded before it
        sink.add(chunk.data(), frames);
    }
    sink.finish();
    return !out.empty();
}

// Sniffs a streamed file: the first bytes tell WAV from Ogg without reading it all.
bool streamIsOgg(const char* path) {
    auto stream = openStream(path);
    unsigned char magic[4] = {};
    // A file that cannot be opened or has fewer than four bytes counts as not Ogg, which sends
    // loadSoundSource on to reading it whole.
    return stream && stream->read(magic, sizeof magic) == sizeof magic &&
           OggDecoder::looksLikeOgg(magic, sizeof magic);
}

}  // namespace

std::unique_ptr<OggDecoder> SoundSource::openDecoder() const {
    if (compressed) return OggDecoder::fromMemory(compressed);
    if (!streamPath.empty()) return OggDecoder::fromStream(openStream(streamPath.c_str()));
    return nullptr;
}

bool loadSoundSource(const char* path, int dataMode, int mixerRate, SoundSource& out) {
    out = SoundSource{};
    if (!path || !*path) return false;
    out.path = path;
    if (dataMode == 3 && streamIsOgg(path)) {
        out.streamPath = path;
        const auto decoder = out.openDecoder();
        if (!decoder) return false;
        out.rate = decoder->rate();
        out.oggFrames = decoder->totalFrames();
        return true;
    }
    auto bytes = std::make_shared<std::vector<unsigned char>>();
    if (!kit::readFile(path, *bytes) || bytes->empty()) return false;
    if (looksLikeWav(bytes->data(), bytes->size())) return decodeWav(*bytes, mixerRate, out.pcm);
    if (!OggDecoder::looksLikeOgg(bytes->data(), bytes->size())) return false;
    auto decoder = OggDecoder::fromMemory(bytes);
    if (!decoder) return false;
    // Streaming falls back to memory when the file cannot be opened as a stream.
    if (dataMode == 2 || dataMode == 3) {
        // The decoder above only proves the bytes usable and gives rate and length; playing opens
        // others through openDecoder.
        out.compressed = std::move(bytes);
        out.rate = decoder->rate();
        out.oggFrames = decoder->totalFrames();
        return true;
    }
    return decodeOgg(*decoder, mixerRate, out.pcm);
}

}  // namespace kit::detail
