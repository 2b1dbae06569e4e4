/*
 * Buffers input frames and steps through them at the ratio of the two rates, computing each output
 * frame from four neighbouring input frames. Consumed input is dropped after each pull, so the
 * buffer stays small until finish().
 */
#include "platform/sound/resampler.h"

#include <algorithm>

namespace kit::detail {

Resampler::Resampler(int fromRate, int toRate, std::size_t maxPushFrames)
    : from_(std::max(fromRate, 1)), to_(std::max(toRate, 1)) {
    // A pull that runs dry leaves at most 3 frames, so the next full push fits without allocating.
    input_.reserve((maxPushFrames + 4) * 2);
}

void Resampler::push(const float* stereo, int frames) {
    input_.insert(input_.end(), stereo, stereo + 2 * std::size_t(frames));
}

const float* Resampler::frame(std::ptrdiff_t index) const {
    const auto last = std::ptrdiff_t(frames()) - 1;
    return input_.data() + 2 * std::clamp<std::ptrdiff_t>(index, 0, last);
}

int Resampler::pull(float* out, int maxFrames) {
    int made = 0;
    // Interpolating at position p needs frames p-1 .. p+2; after finish() the end is held.
    while (made < maxFrames && (finished_ ? position_ < frames() : position_ + 2 < frames())) {
        const auto p = std::ptrdiff_t(position_);
        const float* a = frame(p - 1);
        const float* b = frame(p);
        const float* c = frame(p + 1);
        const float* d = frame(p + 2);
        // At phase 0 the result is exactly b, so equal rates pass the input unchanged.
        const float t = float(phase_) / float(to_);
        for (int ch = 0; ch < 2; ++ch) {
            const float c1 = 0.5f * (c[ch] - a[ch]);
            const float c2 = a[ch] - 2.5f * b[ch] + 2.0f * c[ch] - 0.5f * d[ch];
            const float c3 = 0.5f * (d[ch] - a[ch]) + 1.5f * (b[ch] - c[ch]);
            out[2 * made + ch] = ((c3 * t + c2) * t + c1) * t + b[ch];
        }
        ++made;
        phase_ += from_;
        // From 44100 to 48000, the first step stays at frame 0 with phase 44100; the second
        // reaches 88200, which is frame 1 with phase 40200.
        position_ += std::size_t(phase_ / to_);
        phase_ %= to_;
    }
    // Drop what lies behind, keeping one frame of history for the next interpolation.
    if (position_ > 1 && !finished_) {
        // When the rate falls steeply, the position can lie beyond the buffer. With position 8 and
        // 5 frames, all 5 are dropped and position 3 carries over into the next push.
        const std::size_t drop = std::min(position_ - 1, frames());
        input_.erase(input_.begin(), input_.begin() + std::ptrdiff_t(2 * drop));
        position_ -= drop;
    }
    return made;
}

}  // namespace kit::detail
