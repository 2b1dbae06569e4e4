#include "audio/sound_effects.h"

#include <algorithm>
#include <cmath>

#include "audio/dsp.h"

namespace forge::audio {

namespace {

std::vector<float> silence(double seconds) { return std::vector<float>(std::size_t(seconds * kRate), 0.0f); }

// A two-operator FM bell: bright at the strike, mellowing as it rings.
void addBell(std::vector<float>& out, double start, double hz, double length, double gain, double ratio = 3.5,
             double index = 2.5) {
    const SineTable& sin = sine();
    const auto first = std::size_t(start * kRate);
    const auto count = std::size_t(length * kRate);
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = double(i) / kRate;
        const double env = std::min(1.0, t / 0.002) * std::exp(-t * 4.0 / length);
        const double mod = index * std::exp(-t * 6.0 / length) * sin(hz * ratio * t);
        out[first + i] += float(gain * env * sin(hz * t + mod / (2.0 * kPi)));
    }
}

// A soft square-ish beep (odd harmonics, low-passed) with a flat top and short ramps.
void addBeep(std::vector<float>& out, double start, double hz, double length, double gain) {
    const SineTable& sin = sine();
    const auto first = std::size_t(start * kRate);
    const auto count = std::size_t(length * kRate);
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = double(i) / kRate;
        const double env = std::min({1.0, t / 0.004, (length - t) / 0.02});
        const double wave = sin(hz * t) + sin(3 * hz * t) / 5.0 + sin(5 * hz * t) / 14.0;
        out[first + i] += float(gain * env * wave);
    }
}

// A sine whose pitch glides exponentially from `from` to `to` Hz, with an exponential decay.
void addSweep(std::vector<float>& out, double start, double from, double to, double length, double gain,
              double decay) {
    const SineTable& sin = sine();
    const auto first = std::size_t(start * kRate);
    const auto count = std::size_t(length * kRate);
    double phase = 0.0;
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = double(i) / kRate;
        const double hz = from * std::pow(to / from, t / length);
        phase += hz / kRate;
        const double env = std::min(1.0, t / 0.003) * std::exp(-t * decay);
        out[first + i] += float(gain * env * sin(phase));
    }
}

// Filtered noise whose band centre glides from `from` to `to` Hz.
void addNoise(std::vector<float>& out, double start, double from, double to, double length, double gain,
              double decay, double q, std::uint64_t seed) {
    Rng rng(seed);
    Svf filter;
    const auto first = std::size_t(start * kRate);
    const auto count = std::size_t(length * kRate);
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = double(i) / kRate;
        if (i % 32 == 0) filter.set(from * std::pow(to / from, t / length), q);
        filter.tick(rng.noise());
        const double env = std::min(1.0, t / 0.003) * std::exp(-t * decay);
        out[first + i] += float(gain * env * filter.band());
    }
}

}  // namespace

void finishEffect(std::vector<float>& clip, double peakDb) {
    float peak = 0.0f;
    for (float s : clip) peak = std::max(peak, std::fabs(s));
    if (peak > 0.0f) {
        const float scale = float(dbGain(peakDb)) / peak;
        for (float& s : clip) s *= scale;
    }
    const std::size_t in = std::min<std::size_t>(clip.size() / 4, kRate / 1000);
    const std::size_t out = std::min<std::size_t>(clip.size() / 4, kRate / 200);
    for (std::size_t i = 0; i < in; ++i) clip[i] *= float(i) / float(in);
    for (std::size_t i = 0; i < out; ++i) clip[clip.size() - 1 - i] *= float(i) / float(out);
}

// A quick upward flick: the block leaves the launcher.
std::vector<float> makeLaunch(int) {
    auto out = silence(0.16);
    addSweep(out, 0.0, 420.0, 1300.0, 0.16, 0.8, 18.0);
    addNoise(out, 0.0, 1500.0, 5000.0, 0.12, 0.5, 25.0, 2.0, 11);
    return out;
}

// A glassy sparkle: blocks vanish.
std::vector<float> makeErase(int) {
    auto out = silence(0.45);
    const double notes[] = {88, 91, 95, 100};
    for (int i = 0; i < 4; ++i) addBell(out, 0.03 * i, noteHz(notes[i]), 0.4 - 0.03 * i, 0.5, 2.0, 1.5);
    addNoise(out, 0.0, 7000.0, 9000.0, 0.3, 0.25, 10.0, 3.0, 12);
    return out;
}

// A soft, short tick for each cursor step.
std::vector<float> makeMove(int) {
    auto out = silence(0.05);
    addSweep(out, 0.0, 1500.0, 1100.0, 0.05, 1.0, 70.0);
    return out;
}

// A deep boom with a crackling noise cloud.
std::vector<float> makeExplosion(int) {
    auto out = silence(1.3);
    addSweep(out, 0.0, 110.0, 32.0, 1.0, 1.0, 4.0);
    Rng rng(13);
    OnePole low;
    const auto count = out.size();
    for (std::size_t i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        if (i % 64 == 0) low.setCutoff(200.0 + 5000.0 * std::exp(-t * 5.0));
        const double env = std::min(1.0, t / 0.004) * std::exp(-t * 3.2);
        const double crackle = rng.chance(0.002) ? rng.noise() * 4.0 : 0.0;
        out[i] += float(env * 0.9 * low.lowpass(float(rng.noise() + crackle)));
    }
    return out;
}

// The danger alarm: two urgent tones, once a second.
std::vector<float> makeAlert(int) {
    auto out = silence(0.42);
    addBeep(out, 0.0, 988.0, 0.18, 0.7);
    addBeep(out, 0.21, 740.0, 0.18, 0.7);
    return out;
}

// Garbage arriving: a heavy falling thud with rumble.
std::vector<float> makeAttackArrival(int) {
    auto out = silence(0.6);
    addSweep(out, 0.0, 260.0, 55.0, 0.6, 1.0, 6.0);
    addSweep(out, 0.0, 130.0, 40.0, 0.6, 0.6, 5.0);
    addNoise(out, 0.0, 900.0, 200.0, 0.5, 0.6, 8.0, 1.2, 14);
    return out;
}

// The chain chime: a three-note rising bell arpeggio whose root climbs a major scale with each step.
std::vector<float> makeChain(int step) {
    constexpr int kScale[] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16};
    const double root = 72 + kScale[std::clamp(step, 1, 10) - 1];
    const double length = 0.42 + 0.02 * step;
    auto out = silence(length + 0.1);
    addBell(out, 0.0, noteHz(root), length, 0.45, 2.0, 1.6);
    addBell(out, 0.045, noteHz(root + 4), length - 0.045, 0.4, 2.0, 1.4);
    addBell(out, 0.09, noteHz(root + 7), length - 0.09, 0.4, 2.0, 1.4);
    if (step >= 5) addBell(out, 0.135, noteHz(root + 12), length - 0.135, 0.3 + 0.02 * step, 2.0, 1.2);
    return out;
}

// Count-down tick.
std::vector<float> makeCountTick(int) {
    auto out = silence(0.2);
    addBell(out, 0.0, noteHz(79), 0.2, 0.6, 1.0, 0.8);
    addBeep(out, 0.0, noteHz(79), 0.12, 0.4);
    return out;
}

// Count-down "go": a bright, longer chord.
std::vector<float> makeCountGo(int) {
    auto out = silence(0.65);
    for (double n : {91.0, 86.0, 83.0, 79.0}) addBell(out, 0.0, noteHz(n), 0.6, 0.35, 1.0, 1.2);
    addBeep(out, 0.0, noteHz(91), 0.35, 0.25);
    return out;
}

// Pause: two soft notes falling.
std::vector<float> makePause(int) {
    auto out = silence(0.32);
    addBell(out, 0.0, noteHz(88), 0.2, 0.5, 1.0, 0.6);
    addBell(out, 0.09, noteHz(83), 0.23, 0.5, 1.0, 0.6);
    return out;
}

// Time up: a whistle sliding down over three falling tones.
std::vector<float> makeTimeOver(int) {
    auto out = silence(1.1);
    const double notes[] = {84, 79, 72};
    for (int i = 0; i < 3; ++i) addBeep(out, 0.22 * i, noteHz(notes[i]), i == 2 ? 0.6 : 0.19, 0.45);
    addSweep(out, 0.0, 1800.0, 500.0, 1.0, 0.25, 2.0);
    return out;
}

// Character-select cursor: a light two-step blip.
std::vector<float> makeCharaCursor(int) {
    auto out = silence(0.09);
    addBeep(out, 0.0, noteHz(84), 0.04, 0.5);
    addBeep(out, 0.035, noteHz(91), 0.05, 0.5);
    return out;
}

// Back / cancel: a low falling "bup".
std::vector<float> makeDecision(int) {
    auto out = silence(0.16);
    addSweep(out, 0.0, 620.0, 300.0, 0.16, 1.0, 16.0);
    addBeep(out, 0.0, 311.0, 0.08, 0.25);
    return out;
}

// The studio mark's jingle: a rising arpeggio into a shimmering chord.
std::vector<float> makeLogo(int) {
    auto out = silence(1.8);
    const double notes[] = {72, 76, 79, 84, 88};
    for (int i = 0; i < 5; ++i) addBell(out, 0.07 * i, noteHz(notes[i]), 1.7 - 0.07 * i, 0.35, 2.0, 1.8);
    addBell(out, 0.35, noteHz(60), 1.4, 0.4, 1.0, 1.0);
    addNoise(out, 0.3, 6000.0, 11000.0, 1.2, 0.05, 3.0, 6.0, 15);
    return out;
}

}  // namespace forge::audio
