// Rate conversion of stereo float audio, fed and drained piece by piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit::detail {

// Sample rates a sound file may have. A damaged header claiming a rate of a few hertz would have
// a small file decode into gigabytes at the mixer rate, so such files are refused.
inline constexpr int kLowestSourceRate = 1000;
inline constexpr int kHighestSourceRate = 1000000;

// Converts interleaved stereo float from one rate to another with cubic (Catmull-Rom)
// interpolation. The phase is kept in whole numbers, so the output is the same however the input
// is split into pieces, and N input frames always give ceil(N * to / from) output frames.
// (SDL 2.26's audio stream drops a fraction of a frame at each of its internal chunks, which is
// audible as clicks in long music, so voices and loading both use this instead.)
class Resampler {
public:
    Resampler(int fromRate, int toRate, std::size_t maxPushFrames);

    // Appends `frames` input frames; at most maxPushFrames between two pulls that return 0.
    void push(const float* stereo, int frames);
    // No more input follows: the last frames can now be drained.
    void finish() { finished_ = true; }
    // Writes up to `maxFrames` output frames; 0 when more input is needed or all is out.
    int pull(float* out, int maxFrames);
    // True once finish() was called and every output frame has been pulled.
    bool drained() const { return finished_ && position_ >= frames(); }

private:
    std::size_t frames() const { return input_.size() / 2; }
    // Input frame `index`, holding the first and last frames beyond the ends.
    const float* frame(std::ptrdiff_t index) const;

    std::int64_t from_, to_;
    std::vector<float> input_;  // stereo frames; frame 0 is history once some were consumed
    std::size_t position_ = 0;  // input frame under the next output frame
    std::int64_t phase_ = 0;    // fraction past it, in units of 1 / to_
    bool finished_ = false;
};

}  // namespace kit::detail
