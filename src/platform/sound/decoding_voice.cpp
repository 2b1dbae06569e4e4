/*
 * Pulls rate-converted frames from the resampler and adds them to the caller's mix, decoding
 * another chunk only when the resampler runs dry. When a looping source ends, the decoder jumps
 * back while the resampler keeps its history, so the join is interpolated like any other frame.
 * Otherwise the resampler is told to finish and its last frames drain.
 */
#include "platform/sound/decoding_voice.h"

#include <algorithm>

namespace kit::detail {

DecodingVoice::DecodingVoice(std::unique_ptr<OggDecoder> decoder, int mixerRate)
    : decoder_(std::move(decoder)), resampler_(decoder_->rate(), mixerRate, kChunkFrames) {}

bool DecodingVoice::decodeMore(bool looping, std::int64_t loopFrame) {
    // An empty read right after jumping back means there is nothing to loop over.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int frames = decoder_->read(decoded_.data(), kChunkFrames);
        if (frames > 0) {
            resampler_.push(decoded_.data(), frames);
            return true;
        }
        if (frames < 0 || !looping || !decoder_->seek(loopFrame)) return false;
    }
    return false;
}

int DecodingVoice::mixInto(float* out, int frames, float gainLeft, float gainRight, bool looping,
                           std::int64_t loopFrame) {
    int done = 0;
    while (done < frames && !finished_) {
        const int n = resampler_.pull(converted_.data(), std::min(frames - done, kChunkFrames));
        if (n == 0) {
            if (resampler_.drained())
                finished_ = true;
            else if (!decodeMore(looping, loopFrame))
                resampler_.finish();
            continue;
        }
        float* o = out + 2 * done;
        for (int i = 0; i < n; ++i) {
            o[2 * i] += converted_[2 * std::size_t(i)] * gainLeft;
            o[2 * i + 1] += converted_[2 * std::size_t(i) + 1] * gainRight;
        }
        done += n;
    }
    // When the last frame lands exactly at the end of the buffer, the voice finishes in this call,
    // not one buffer later.
    if (resampler_.drained()) finished_ = true;
    return done;
}

}  // namespace kit::detail
