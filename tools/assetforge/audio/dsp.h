// Small building blocks of the synthesiser: a seeded random source, a sine table, filters, envelopes.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace forge::audio {

inline constexpr int kRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

// Deterministic random numbers (xorshift64*): every sound is made from a fixed seed.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
        next();
    }
    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [-1, 1).
    float noise() { return float(unit() * 2.0 - 1.0); }
    // Uniform integer in [0, n).
    int below(int n) { return int(unit() * n); }
    bool chance(double p) { return unit() < p; }

private:
    std::uint64_t state_;
};

// Sine by table look-up with linear interpolation; phase in cycles.
class SineTable {
public:
    static constexpr int kSize = 4096;
    SineTable() {
        for (int i = 0; i <= kSize; ++i) table_[i] = float(std::sin(2.0 * kPi * i / kSize));
    }
    float operator()(double phase) const {
        const double p = (phase - std::floor(phase)) * kSize;
        const int i = int(p);
        const float f = float(p - i);
        return table_[i] + (table_[i + 1] - table_[i]) * f;
    }

private:
    std::array<float, kSize + 1> table_{};
};

inline const SineTable& sine() {
    static const SineTable table;
    return table;
}

// Frequency of a MIDI note number.
inline double noteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Band-limiting correction for a step at phase 0 of a saw or pulse (polyBLEP).
inline double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// One-pole low-pass; `cutoff` in Hz.
class OnePole {
public:
    void setCutoff(double hz) { a_ = float(1.0 - std::exp(-2.0 * kPi * hz / kRate)); }
    float lowpass(float x) { return z_ += a_ * (x - z_); }
    float highpass(float x) { return x - lowpass(x); }

private:
    float a_ = 1.0f;
    float z_ = 0.0f;
};

// State-variable filter (Chamberlin), good for resonant sweeps of synth voices and noise bands.
class Svf {
public:
    void set(double hz, double q) {
        const double c = hz < kRate / 6.5 ? hz : kRate / 6.5;
        f_ = float(2.0 * std::sin(kPi * c / kRate));
        damp_ = float(1.0 / q);
    }
    // Advances one sample; read low(), band(), high() afterwards.
    void tick(float x) {
        low_ += f_ * band_;
        high_ = x - low_ - damp_ * band_;
        band_ += f_ * high_;
    }
    float low() const { return low_; }
    float band() const { return band_; }
    float high() const { return high_; }

private:
    float f_ = 0.1f, damp_ = 1.0f;
    float low_ = 0.0f, band_ = 0.0f, high_ = 0.0f;
};

// Attack-decay-sustain-release envelope; `gate` is how long the note is held.
struct Adsr {
    double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.1;

    // Level while held, `t` seconds after the start.
    double held(double t) const {
        if (t < attack) return t / attack;
        if (t < attack + decay) return 1.0 - (1.0 - sustain) * (t - attack) / decay;
        return sustain;
    }
    // Level at `t` for a note held `gate` seconds (the release is a smooth quadratic fall to zero).
    double at(double t, double gate) const {
        if (t < gate) return held(t);
        const double r = (t - gate) / release;
        return r >= 1.0 ? 0.0 : held(gate) * (1.0 - r) * (1.0 - r);
    }
    double length(double gate) const { return gate + release; }
};

// Converts decibels to a linear gain.
inline double dbGain(double db) { return std::pow(10.0, db / 20.0); }

// A stereo buffer of float samples, interleaved left/right.
struct Stereo {
    std::vector<float> data;
    std::int64_t frames() const { return std::int64_t(data.size() / 2); }
    void resize(std::int64_t frames) { data.assign(std::size_t(frames) * 2, 0.0f); }
    void add(std::int64_t frame, float left, float right) {
        if (frame < 0 || frame >= frames()) return;
        data[std::size_t(frame) * 2] += left;
        data[std::size_t(frame) * 2 + 1] += right;
    }
};

}  // namespace forge::audio
