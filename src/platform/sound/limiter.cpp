#include "platform/sound/limiter.h"

#include <algorithm>
#include <cmath>

namespace kit::detail {
namespace {

// Keeps the envelope finite whatever a damaged source produces.
constexpr float kEnvelopeLimit = 1.0e6f;

}  // namespace

void Limiter::setRate(int rate) {
    release_ = float(std::exp(-1.0 / (kReleaseSeconds * std::max(rate, 1))));
    envelope_ = 0.0f;
}

void Limiter::process(float* stereo, int frames) {
    float envelope = envelope_;
    for (int i = 0; i < frames; ++i) {
        float& left = stereo[2 * i];
        float& right = stereo[2 * i + 1];
        // The frame's level second, so that a NaN never enters the envelope.
        envelope = std::min(std::max(envelope * release_, std::max(std::fabs(left), std::fabs(right))),
                            kEnvelopeLimit);
        if (envelope <= kKnee) {
            envelope = 0.0f;  // below the knee the past no longer matters, and no denormals build up
            continue;
        }
        const float gain = curve(envelope) / envelope;
        left *= gain;
        right *= gain;
    }
    envelope_ = envelope;
}

}  // namespace kit::detail
