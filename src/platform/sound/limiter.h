// The last stage of the mix: a peak limiter with a soft knee.
#pragma once

namespace kit::detail {

// Keeps the final mix inside full scale without clipping it. Below the knee the mix passes bit for
// bit; above it the gain drops at once to what the knee's curve lets through and recovers over the
// release time, so several loud sounds together are compressed smoothly instead of cut flat. The
// level let through approaches the ceiling and never reaches it, which leaves headroom for the
// device's own conversion. Both channels take the same gain, so nothing moves in the stereo
// picture. Runs in the audio callback: no allocation, a few operations per frame.
class Limiter {
public:
    static constexpr float kKnee = 0.75f;     // about -2.5 dBFS; the forged music peaks at -3
    static constexpr float kCeiling = 0.97f;  // about -0.26 dBFS
    static constexpr double kReleaseSeconds = 0.15;

    explicit Limiter(int rate = 48000) { setRate(rate); }

    // Sets the release for `rate` frames a second and forgets any loud moment.
    void setRate(int rate);
    // Limits `frames` interleaved stereo frames in place.
    void process(float* stereo, int frames);

    // The output level of a peak `level` above the knee: rising with a slope of 1 out of the knee
    // and bending towards the ceiling.
    static float curve(float level) {
        constexpr float room = kCeiling - kKnee;
        const float over = level - kKnee;
        return kKnee + room * over / (room + over);
    }

private:
    float envelope_ = 0.0f;  // the peak the gain follows; 0 while the mix stays below the knee
    float release_ = 0.0f;   // the envelope's fall per frame
};

}  // namespace kit::detail
