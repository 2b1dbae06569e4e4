// A voice that decodes an Ogg Vorbis source while it plays.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/sound/ogg_decoder.h"
#include "platform/sound/resampler.h"

namespace kit::detail {

// The decoder and rate converter of one playing voice of a compressed or streamed sound.
// Created on the main thread (opening may read the file), then used only under the mixer's lock.
class DecodingVoice {
public:
    DecodingVoice(std::unique_ptr<OggDecoder> decoder, int mixerRate);

    // Adds up to `frames` stereo frames, scaled by the gains, to `out`. When the source ends a
    // looping voice continues from `loopFrame` (source frames) without a gap. Returns the frames
    // produced: fewer than asked only when the voice has finished.
    int mixInto(float* out, int frames, float gainLeft, float gainRight, bool looping,
                std::int64_t loopFrame);
    bool finished() const { return finished_; }

private:
    static constexpr int kChunkFrames = 1024;

    // Decodes one more piece into the resampler; false once the source is exhausted.
    bool decodeMore(bool looping, std::int64_t loopFrame);

    std::unique_ptr<OggDecoder> decoder_;
    Resampler resampler_;
    bool finished_ = false;
    std::array<float, kChunkFrames * 2> decoded_{};
    std::array<float, kChunkFrames * 2> converted_{};
};

}  // namespace kit::detail
