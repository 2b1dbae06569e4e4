/*
 * Synthesises notes and drum hits into a shared mix and turns the mix's mono send signal into
 * stereo reverb. Notes are computed sample by sample from oscillators, filters and an envelope,
 * while drums are rendered once into clips when a kit is built and then played back at a chosen
 * speed. Both paths add to the stereo dry buffer and to the send, so overlapping sounds sum. The
 * reverb reads the finished send, so it has to run after the notes and hits that should be heard
 * in it. Bounds are checked against the dry buffer alone, so the send needs at least as many
 * frames.
 */
#include "audio/instruments.h"

#include <algorithm>
#include <cmath>

namespace forge::audio {

namespace {

// Envelope, level and reverb send of each instrument.
struct InstSound {
    Adsr env;
    float gain;
    float send;
};

// Indexed by the integer value of the instrument, so rows must stay in enumerator order. A sustain
// of exactly 0.0 also selects the percussive envelope in renderNote.
constexpr InstSound kInstSounds[] = {
    /* PulseLead */ {{0.006, 0.15, 0.7, 0.09}, 0.20f, 0.30f},
    /* Brass     */ {{0.025, 0.20, 0.75, 0.10}, 0.34f, 0.28f},
    /* Flute     */ {{0.040, 0.10, 0.85, 0.10}, 0.24f, 0.35f},
    /* Theremin  */ {{0.060, 0.10, 0.9, 0.18}, 0.20f, 0.45f},
    /* Bell      */ {{0.002, 0.60, 0.0, 0.30}, 0.22f, 0.40f},
    /* MusicBox  */ {{0.002, 0.40, 0.0, 0.20}, 0.20f, 0.45f},
    /* EPiano    */ {{0.003, 0.90, 0.35, 0.15}, 0.26f, 0.25f},
    /* Pluck     */ {{0.002, 0.35, 0.0, 0.15}, 0.26f, 0.30f},
    /* Pad       */ {{0.220, 0.30, 0.8, 0.40}, 0.10f, 0.40f},
    /* Organ     */ {{0.010, 0.05, 0.9, 0.06}, 0.085f, 0.25f},
    /* Bass      */ {{0.004, 0.25, 0.65, 0.05}, 0.46f, 0.04f},
    /* Tuba      */ {{0.020, 0.18, 0.6, 0.06}, 0.50f, 0.08f},
};

// Band-limited sawtooth and pulse steps by phase (cycles) and phase increment.
double saw(double phase, double dt) {
    // The wrapped phase puts the jump at t = 0, where the raw value -1 minus the correction -1
    // gives 0, the middle of the step. This rounding of the edge reduces aliasing.
    const double t = phase - std::floor(phase);
    return 2.0 * t - 1.0 - polyBlep(t, dt);
}

double pulse(double phase, double dt, double width) {
    const double t = phase - std::floor(phase);
    double v = t < width ? 1.0 : -1.0;
    v += polyBlep(t, dt);
    // Shifts the phase so that the falling edge at t = width lands on 0, where polyBlep expects a
    // step. With width 0.35, t = 0.35 becomes 1.0 and wraps to 0. The correction is subtracted
    // because this edge goes down.
    double t2 = t + (1.0 - width);
    t2 -= std::floor(t2);
    v -= polyBlep(t2, dt);
    return v;
}

}  // namespace

// Start and length are in frames and may be fractional. Each call keeps its own oscillator and
// filter state and adds to the mix, so notes can overlap freely.
void renderNote(const Note& note, Mix& mix) {
    const InstSound& sound = kInstSounds[int(note.inst)];
    const SineTable& sin = sine();
    const double gate = note.length / kRate;
    const double seconds = sound.env.length(gate) + (sound.env.sustain == 0.0 ? sound.env.decay * 3.0 : 0.0);
    const auto first = std::int64_t(std::ceil(note.start));
    // A start of 100.25 gives first = 101 and offset 0.75, so the envelope is already 0.75 frames
    // old at the first sample.
    const double offset = double(first) - note.start;  // sub-frame start, keeps timing exact
    const std::int64_t count = std::int64_t(seconds * kRate);
    const double hz = noteHz(note.midi);
    const double dt = hz / kRate;
    // Equal-power panning: pan -1 to 1 maps to 0 to 90 degrees. Centre gives cos = sin = 0.707, so
    // the summed power stays the same across the range.
    const double angle = (double(note.pan) + 1.0) * kPi / 4.0;
    const float gainL = float(std::cos(angle)) * sound.gain * note.velocity;
    const float gainR = float(std::sin(angle)) * sound.gain * note.velocity;
    // Level reached when the gate closes, so a note released during its attack falls from there
    // without a jump. A Pad held for 0.11 s of its 0.22 s attack releases from 0.5.
    const double heldLevel = sound.env.held(gate);
    Svf filter;
    OnePole tone;
    // Different starting phases keep the detuned saws from beginning with their edges lined up.
    double phase = 0.0, phase2 = 0.23, phase3 = 0.61;
    // Seeding from the note's own start and pitch makes the breath repeatable and independent of
    // the order in which notes are rendered.
    Rng breathNoise(std::uint64_t(note.start) ^ std::uint64_t(note.midi * 131.0));

    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t frame = first + i;
        // For a note that begins before the buffer, the envelope time still counts from the true
        // start, but oscillators and filters do not advance until frame 0.
        if (frame < 0) continue;
        if (frame >= mix.dry.frames()) break;
        const double t = (double(i) + offset) / kRate;
        double env;
        // The two factors of 3 below cancel, leaving exp(-t / decay): a Bell with decay 0.60 has
        // dropped to about 37% after 0.6 s.
        if (sound.env.sustain == 0.0) {
            // Percussive voices ring out exponentially; the gate only shortens them.
            env = std::min(1.0, t / sound.env.attack) * std::exp(-t * 3.0 / (sound.env.decay * 3.0));
            // Past the gate a straight fade multiplies the ring-out, reaching zero after the
            // release time.
            if (t > gate) env *= std::max(0.0, 1.0 - (t - gate) / sound.env.release);
        } else if (t < gate) {
            env = sound.env.held(t);
        } else {
            const double r = (t - gate) / sound.env.release;
            env = r >= 1.0 ? 0.0 : heldLevel * (1.0 - r) * (1.0 - r);
        }
        // The gate test matters: the envelope is also 0 at t = 0 when a note starts exactly on a
        // frame, and without it such a note would end at once.
        if (env <= 0.0 && t > gate) break;
        double v = 0.0;
        switch (note.inst) {
            case Inst::PulseLead: {
                // Vibrato waits 0.18 s, then grows to its full 0.6% depth by about 0.51 s. Adding
                // it to the phase increment bends the pitch without breaking the waveform.
                const double vib = 1.0 + 0.006 * std::min(1.0, std::max(0.0, t - 0.18) * 3.0) * sin(5.5 * t);
                phase += dt * vib;
                // Coefficients are refreshed every 16 samples to save the exp and sin work. The
                // test holds at i = 0, so the filter is set before its first tick. At 440 Hz the
                // cutoff falls from 4680 towards 2080 Hz.
                if (i % 16 == 0) filter.set(1200.0 + 2600.0 * std::exp(-t * 6.0) + hz * 2.0, 0.8);
                filter.tick(float(pulse(phase, dt, 0.35 + 0.1 * sin(0.7 * t))));
                v = filter.low();
                break;
            }
            case Inst::Brass: {
                phase += dt;
                // The 0.4% detune makes the two saws beat slowly, about 1.8 times a second at 440
                // Hz.
                phase2 += dt * 1.004;
                const double open = std::min(1.0, t / 0.06);
                // The cutoff starts at 1.5 times the pitch, peaks near 7.8 times at 0.06 s and
                // settles towards 3.5 times, within the limit that Svf::set imposes.
                if (i % 16 == 0) filter.set(hz * (1.5 + 5.0 * open * std::exp(-t * 2.5) + 2.0 * open), 0.9);
                filter.tick(float(0.5 * (saw(phase, dt) + saw(phase2, dt))));
                v = filter.low();
                break;
            }
            case Inst::Flute: {
                const double vib = 1.0 + 0.004 * std::min(1.0, std::max(0.0, t - 0.12) * 4.0) * sin(5.0 * t);
                phase += dt * vib;
                if (i == 0) tone.setCutoff(hz * 3.0);
                const double breath = 0.08 * tone.lowpass(breathNoise.noise());
                v = sin(phase) + 0.18 * sin(2.0 * phase) + 0.05 * sin(3.0 * phase) + breath;
                break;
            }
            case Inst::Theremin: {
                // Pitch starts 6% low, roughly a semitone, and the gap shrinks to 37% of that in
                // about 71 ms.
                const double glide = std::exp(-t * 14.0);  // swoops up into each note
                const double vib = 1.0 + 0.012 * sin(6.0 * t);
                phase += dt * vib * (1.0 - 0.06 * glide);
                v = sin(phase) + 0.12 * sin(2.0 * phase);
                break;
            }
            case Inst::Bell: {
                // Phase modulation: the depth is in radians, so it is divided by 2 pi below to
                // match the sine table's cycles. The 3.5 ratio puts partials between the
                // harmonics, and the fading depth turns a bright strike into a plain tone.
                const double mod = 2.2 * std::exp(-t * 5.0) * sin(phase * 3.5);
                phase += dt;
                v = sin(phase + mod / (2.0 * kPi)) + 0.25 * sin(2.0 * phase) * std::exp(-t * 3.0);
                break;
            }
            case Inst::MusicBox: {
                // A whole-number ratio of 5 keeps the partials harmonic, unlike the Bell.
                const double mod = 1.2 * std::exp(-t * 9.0) * sin(phase * 5.0);
                phase += dt;
                v = sin(phase + mod / (2.0 * kPi));
                break;
            }
            case Inst::EPiano: {
                // The depth falls from 2.1 to 0.5 rather than to zero, so a held note keeps some
                // overtones.
                const double mod = (0.5 + 1.6 * std::exp(-t * 7.0)) * sin(phase);
                phase += dt;
                v = sin(phase + mod / (2.0 * kPi)) * (1.0 + 0.12 * sin(4.5 * t));
                break;
            }
            case Inst::Pluck: {
                const double mod = 3.0 * std::exp(-t * 18.0) * sin(phase * 2.0);
                phase += dt;
                v = sin(phase + mod / (2.0 * kPi));
                break;
            }
            case Inst::Pad: {
                phase += dt;
                // The outer saws sit about 10 cents above and below the centre one, which makes
                // the sum drift and thicken.
                phase2 += dt * 1.0058;
                phase3 += dt * 0.9945;
                if (i % 32 == 0) filter.set(std::min(2400.0, hz * 5.0), 0.7);
                filter.tick(float((saw(phase, dt) + saw(phase2, dt) + saw(phase3, dt)) / 3.0));
                v = filter.low();
                break;
            }
            case Inst::Organ: {
                phase += dt;
                v = (sin(phase) + 0.6 * sin(2.0 * phase) + 0.35 * sin(3.0 * phase) + 0.2 * sin(4.0 * phase)) *
                    (1.0 + 0.15 * sin(6.2 * t));
                break;
            }
            case Inst::Bass: {
                phase += dt;
                if (i % 16 == 0) filter.set(hz * (2.0 + 10.0 * std::exp(-t * 14.0)), 1.1);
                filter.tick(float(saw(phase, dt)));
                // The plain sine restores a steady fundamental under the saw, whose filter closes
                // from 12 to 2 times the pitch.
                v = 0.7 * filter.low() + 0.55 * sin(phase);
                break;
            }
            case Inst::Tuba: {
                phase += dt;
                if (i % 16 == 0) filter.set(hz * (2.5 + 2.5 * std::exp(-t * 8.0)), 0.8);
                filter.tick(float(saw(phase, dt)));
                v = 0.6 * filter.low() + 0.6 * sin(phase);
                break;
            }
        }
        const float s = float(v * env);
        mix.dry.data[std::size_t(frame) * 2] += s * gainL;
        mix.dry.data[std::size_t(frame) * 2 + 1] += s * gainR;
        // The send is mono and taken before panning, so a note's position does not affect its
        // reverb.
        mix.send[std::size_t(frame)] += s * sound.send * note.velocity * sound.gain;
    }
}

namespace {

// Renders one mono clip at unit level; gain and pan are applied at playback. Noise comes from the
// caller's generator, so each clip depends on how much was drawn before it.
std::vector<float> drumClip(Drum drum, Rng& rng) {
    const SineTable& sin = sine();
    auto clip = [](double seconds) { return std::vector<float>(std::size_t(seconds * kRate), 0.0f); };
    std::vector<float> out;
    Svf band;
    OnePole hp, lp;
    switch (drum) {
        case Drum::Kick: {
            out = clip(0.45);
            double phase = 0.0;
            for (std::size_t i = 0; i < out.size(); ++i) {
                const double t = double(i) / kRate;
                // Summing the falling frequency, 155 down to 45 Hz, keeps the phase continuous
                // during the drop.
                phase += (45.0 + 110.0 * std::exp(-t * 30.0)) / kRate;
                const double env = std::min(1.0, t / 0.0015) * std::exp(-t * 7.0);
                // The noise click sits outside the 1.5 ms attack ramp, so it sounds from the very
                // first sample.
                out[i] = float(env * sin(phase) + 0.15 * std::exp(-t * 300.0) * rng.noise());
            }
            break;
        }
        case Drum::Snare:
        case Drum::Clap: {
            out = clip(drum == Drum::Snare ? 0.3 : 0.35);
            band.set(drum == Drum::Snare ? 3500.0 : 1300.0, drum == Drum::Snare ? 0.7 : 1.6);
            double phase = 0.0;
            for (std::size_t i = 0; i < out.size(); ++i) {
                const double t = double(i) / kRate;
                band.tick(rng.noise());
                double env;
                if (drum == Drum::Clap) {
                    // Restarts the decay every 11 ms, giving three quick bursts before the tail
                    // takes over at 33 ms. At t = 0.025 the burst is 0.003 s old and the level is
                    // exp(-0.75), about 0.47.
                    const double burst = std::fmod(t, 0.011);
                    env = t < 0.033 ? std::exp(-burst * 250.0) : std::exp(-(t - 0.033) * 14.0);
                } else {
                    env = std::exp(-t * 16.0);
                }
                env *= std::min(1.0, t / 0.001);
                phase += (180.0 + 40.0 * std::exp(-t * 40.0)) / kRate;
                const double body = drum == Drum::Snare ? 0.6 * std::exp(-t * 25.0) * sin(phase) : 0.0;
                // The body needs its own 1 ms ramp because env shapes the noise part alone.
                out[i] = float(env * band.band() * 1.6 + body * std::min(1.0, t / 0.001));
            }
            break;
        }
        case Drum::Hat:
        case Drum::OpenHat:
        case Drum::Crash:
        case Drum::Shaker: {
            const double len = drum == Drum::Hat       ? 0.08
                               : drum == Drum::OpenHat ? 0.35
                               : drum == Drum::Crash   ? 1.8
                                                       : 0.1;
            const double decay = drum == Drum::Hat       ? 60.0
                                 : drum == Drum::OpenHat ? 10.0
                                 : drum == Drum::Crash   ? 2.6
                                                         : 35.0;
            out = clip(len);
            hp.setCutoff(drum == Drum::Crash ? 4000.0 : drum == Drum::Shaker ? 5000.0 : 7000.0);
            lp.setCutoff(drum == Drum::Crash ? 12000.0 : 14000.0);
            const double attack = drum == Drum::Shaker ? 0.012 : 0.001;
            for (std::size_t i = 0; i < out.size(); ++i) {
                const double t = double(i) / kRate;
                const double env = std::min(1.0, t / attack) * std::exp(-t * decay);
                // High-pass then low-pass leaves a bright band of noise. The filters carry state
                // between samples, so each must run exactly once per sample.
                out[i] = float(env * lp.lowpass(hp.highpass(rng.noise())));
            }
            break;
        }
        case Drum::Tom: {
            out = clip(0.4);
            double phase = 0.0;
            for (std::size_t i = 0; i < out.size(); ++i) {
                const double t = double(i) / kRate;
                phase += (110.0 + 60.0 * std::exp(-t * 12.0)) / kRate;
                const double env = std::min(1.0, t / 0.0015) * std::exp(-t * 9.0);
                out[i] = float(env * (sin(phase) + 0.1 * std::exp(-t * 60.0) * rng.noise()));
            }
            break;
        }
        case Drum::Rim: {
            out = clip(0.06);
            band.set(1700.0, 4.0);
            for (std::size_t i = 0; i < out.size(); ++i) {
                const double t = double(i) / kRate;
                // About 0.9 ms of noise excites the resonant filter; after that it is fed silence
                // and the sound is its own ringing.
                band.tick(i < 40 ? rng.noise() : 0.0f);
                out[i] = float(std::min(1.0, t / 0.0007) * std::exp(-t * 60.0) * band.band() * 3.0);
            }
            break;
        }
        case Drum::Wind: {
            out = clip(2.2);
            for (std::size_t i = 0; i < out.size(); ++i) {
                const double t = double(i) / kRate;
                // The centre sweeps from 500 Hz up three octaves to 4000 Hz at the midpoint, 1.1
                // s, and back.
                if (i % 32 == 0) band.set(500.0 * std::pow(8.0, std::sin(kPi * t / 2.2)), 3.0);
                band.tick(rng.noise());
                const double env = std::sin(kPi * t / 2.2);
                out[i] = float(env * env * band.band());
            }
            break;
        }
        case Drum::Count: break;
    }
    return out;
}

// Level and pan of each drum.
struct DrumPlace {
    float gain;
    float pan;
    float send;
};
// Indexed by the integer value of the drum, so the rows follow the enumerator order.
constexpr DrumPlace kDrumPlaces[] = {
    {0.48f, 0.0f, 0.02f},  {0.22f, 0.05f, 0.18f}, {0.21f, -0.05f, 0.2f}, {0.065f, 0.3f, 0.05f},
    {0.05f, 0.3f, 0.1f},   {0.07f, -0.35f, 0.2f}, {0.24f, -0.2f, 0.15f}, {0.05f, -0.4f, 0.1f},
    {0.13f, 0.15f, 0.15f}, {0.12f, 0.0f, 0.5f},
};

}  // namespace

// One generator runs through the drums in enumerator order, so the same seed gives the same kit,
// while reordering drums or changing how much noise one draws alters the noise of those after it.
DrumKit::DrumKit(std::uint64_t seed) {
    Rng rng(seed);
    for (int d = 0; d < int(Drum::Count); ++d) {
        std::vector<float>& clip = clips_[std::size_t(d)];
        clip = drumClip(Drum(d), rng);
        // The last 10 ms fade to silence, so no clip stops on a step.
        const std::size_t fade = std::min<std::size_t>(clip.size() / 2, kRate / 100);
        // Counts back from the end: the last sample is multiplied by 0 and earlier ones by
        // steadily more. An empty clip gives fade 0 and skips the loop.
        for (std::size_t i = 0; i < fade; ++i) clip[clip.size() - 1 - i] *= float(i) / float(fade);
    }
}

// Pitch is a playback speed and must be above 0: 2.0 sounds an octave higher and lasts half as
// long.
void DrumKit::renderHit(const Hit& hit, Mix& mix) const {
    const std::vector<float>& clip = clips_[std::size_t(hit.drum)];
    const DrumPlace& place = kDrumPlaces[int(hit.drum)];
    const double angle = (double(place.pan) + 1.0) * kPi / 4.0;
    const float gain = place.gain * hit.velocity;
    const float gainL = float(std::cos(angle)) * gain, gainR = float(std::sin(angle)) * gain;
    const auto first = std::int64_t(std::ceil(hit.start));
    const double rate = hit.pitch;
    // Using size - 1 keeps clip[j + 1] in range. For 100 samples at rate 2, count is 49 and the
    // last position is 96, which reads samples 96 and 97.
    const auto count = std::int64_t(double(clip.size() - 1) / rate);
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t frame = first + i;
        if (frame < 0) continue;
        if (frame >= mix.dry.frames()) break;
        const double pos = double(i) * rate;
        const auto j = std::size_t(pos);
        const float f = float(pos - double(j));
        const float s = clip[j] + (clip[j + 1] - clip[j]) * f;
        mix.dry.data[std::size_t(frame) * 2] += s * gainL;
        mix.dry.data[std::size_t(frame) * 2 + 1] += s * gainR;
        mix.send[std::size_t(frame)] += s * gain * place.send;
    }
}

// Four damped combs in parallel feed two all-pass stages in series. The result is added to what
// `out` already holds, and `out` must have at least send.size() frames. Delay lines start silent
// and the tail is cut where the send ends.
void addReverb(const std::vector<float>& send, Stereo& out, float wet) {
    // Comb lengths in frames (mutually prime), slightly different for the right channel.
    constexpr int kCombs[4] = {1557, 1617, 1491, 1422};
    constexpr int kAllpass[2] = {556, 441};
    // The right channel's lines are 23 frames longer, so its echoes fall at different times and
    // the mono send gains width.
    constexpr int kSpread = 23;
    for (int channel = 0; channel < 2; ++channel) {
        std::vector<std::vector<float>> combs, allpasses;
        std::array<std::size_t, 4> combAt{};
        std::array<std::size_t, 2> apAt{};
        std::array<float, 4> damp{};
        for (int c : kCombs) combs.emplace_back(std::size_t(c + channel * kSpread), 0.0f);
        for (int a : kAllpass) allpasses.emplace_back(std::size_t(a + channel * kSpread), 0.0f);
        for (std::size_t n = 0; n < send.size(); ++n) {
            // Scaled by a quarter because four comb outputs are summed.
            const float in = send[n] * 0.25f;
            float acc = 0.0f;
            for (int c = 0; c < 4; ++c) {
                std::vector<float>& line = combs[std::size_t(c)];
                const float y = line[combAt[std::size_t(c)]];
                // Low-passing inside the feedback loop makes high frequencies die away faster.
                // With the 0.82 feedback below, even the lowest lose 18% on each pass, so the tail
                // decays.
                damp[std::size_t(c)] = y * 0.75f + damp[std::size_t(c)] * 0.25f;
                // The slot is overwritten after its old value was read, so the delay equals the
                // line's length: 1557 frames is about 35 ms.
                line[combAt[std::size_t(c)]] = in + damp[std::size_t(c)] * 0.82f;
                if (++combAt[std::size_t(c)] == line.size()) combAt[std::size_t(c)] = 0;
                acc += y;
            }
            for (int a = 0; a < 2; ++a) {
                std::vector<float>& line = allpasses[std::size_t(a)];
                const float buffered = line[apAt[std::size_t(a)]];
                // Must store before acc is replaced on the next line, since both use the stage's
                // input.
                line[apAt[std::size_t(a)]] = acc + buffered * 0.5f;
                acc = buffered - acc;
                if (++apAt[std::size_t(a)] == line.size()) apAt[std::size_t(a)] = 0;
            }
            out.data[n * 2 + std::size_t(channel)] += acc * wet;
        }
    }
}

}  // namespace forge::audio
