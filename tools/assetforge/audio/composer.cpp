#include "audio/composer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/instruments.h"

namespace forge::audio {

namespace {

constexpr int kMajorScale[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinorScale[7] = {0, 2, 3, 5, 7, 8, 10};

// Eight-bar chord progressions as scale degrees (0 = tonic).
constexpr int kMajorProgressions[4][8] = {
    {0, 4, 5, 3, 0, 4, 3, 4},  // I V vi IV I V IV V
    {0, 5, 3, 4, 0, 5, 1, 4},  // I vi IV V I vi ii V
    {3, 4, 2, 5, 1, 4, 0, 0},  // IV V iii vi ii V I I
    {5, 3, 0, 4, 5, 3, 1, 4},  // vi IV I V vi IV ii V
};
constexpr int kMinorProgressions[4][8] = {
    {0, 5, 2, 6, 0, 5, 3, 4},  // i VI III VII i VI iv V
    {0, 3, 6, 2, 5, 3, 4, 4},  // i iv VII III VI iv V V
    {5, 6, 0, 0, 5, 6, 4, 4},  // VI VII i i VI VII V V
    {0, 6, 5, 4, 0, 6, 5, 4},  // i VII VI V
};

// Drum patterns over one bar of sixteenths: 'x' hit, 'o' soft hit.
struct DrumPattern {
    const char* kick;
    const char* snare;
    const char* hat;
    const char* open;
    Drum snareSound;
};
constexpr DrumPattern kPatterns[] = {
    /* Pop     */ {"x.....x.x.......", "....x.......x...", "x.o.x.o.x.o.x.o.", "..............x.",
                   Drum::Snare},
    /* March   */
    {"x.......x.......", "....x.......x..o", "..x...x...x...x.", "................", Drum::Snare},
    /* Shuffle */
    {"x.....x.x.....o.", "....x.......x...", "x.x.x.x.x.x.x.x.", "................", Drum::Snare},
    /* Waltz   */ {"x...........", "....o...o...", "x...x...x...", "............", Drum::Rim},
    /* Funk    */
    {"x..x..x...x..x..", "....x..o.o..x..o", "xoxoxoxoxoxoxoxo", "......x.........", Drum::Snare},
    /* Chill   */ {"x.........x.....", "........x.......", "x.o.x.o.x.o.x.o.", "................", Drum::Rim},
    /* Electro */
    {"x...x...x...x...", "....x.......x...", "oxoxoxoxoxoxoxox", "..x...x...x...x.", Drum::Clap},
    /* Drive   */
    {"x.x...x.x.x...x.", "....x.......x...", "x.x.x.x.x.x.x.x.", "................", Drum::Snare},
    /* Anthem  */
    {"x.....x...x.....", "....x.......x...", "x.x.x.x.x.x.x.x.", "..............x.", Drum::Snare},
    /* Whirl   */
    {"x..x..x...x..x..", "....x.......x...", "oooxoooxoooxooox", "................", Drum::Snare},
};

enum class Section : std::uint8_t { LeadIn, IntroTheme, A, A2, B, B2, C, Turnaround };

struct Span {
    Section kind;
    int bars;
};

// One note of a motif: start and length in sixteenths from the motif's start, and its contour step.
struct MotifNote {
    int step;
    int length;
    int contour;
};
using Motif = std::vector<MotifNote>;

// Composes one track into two event lists (intro and body) and renders them.
class Composer {
public:
    explicit Composer(const TrackPlan& plan) : plan_(plan), rng_(plan.seed), kit_(plan.seed * 7 + 3) {
        steps_ = plan.beatsPerBar * 4;
        loopStart_ = loopFrame(plan.loopMs);
        gridStart_ = loopFrame(plan.loopMs + plan.gridShiftMs);
        bar_ = plan.introBars > 0 ? double(gridStart_) / plan.introBars
                                  : kRate * 60.0 / plan.bpmWithoutIntro * plan.beatsPerBar;
        beat_ = bar_ / plan.beatsPerBar;
        period_ = std::int64_t(std::llround(bar_ * plan.bodyBars));
        for (Motif* m : {&motifA_, &motifA2_, &motifB_, &motifB2_}) *m = makeMotif();
    }

    Stereo render();

private:
    struct Part {
        std::vector<Note> notes;
        std::vector<Hit> hits;
    };

    // Time of a sixteenth step of the bar starting at `barStart`, with swing on the off-beats.
    double stepTime(double barStart, double step) const {
        const int whole = int(std::floor(step));
        const int beat = whole / 4, sub = whole % 4;
        const double sw = plan_.swing;
        const double subPos[4] = {0.0, sw * 0.5, sw, sw + (1.0 - sw) * 0.5};
        return barStart + (beat + subPos[sub] + (step - whole) * 0.25) * beat_;
    }
    double stepsLength(double steps) const { return steps * beat_ / 4.0; }

    int chordOf(Section kind, int barInSection) const {
        if (kind == Section::Turnaround) return 4;
        const auto& table = plan_.minor ? kMinorProgressions : kMajorProgressions;
        const bool useB = kind == Section::B || kind == Section::B2 || kind == Section::C;
        return table[useB ? plan_.progressionB : plan_.progressionA][barInSection % 8];
    }

    // MIDI pitch of a scale degree (any integer, 7 = the tonic an octave up) above `base`.
    double pitch(int degree, int chord, int base) const {
        const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
        const int d = degree - 7 * octave;
        int semis = (plan_.minor ? kMinorScale : kMajorScale)[d] + 12 * octave;
        if (plan_.minor && d == 6 && ((chord % 7 + 7) % 7) == 4) semis += 1;  // major V in minor keys
        return plan_.keyRoot + base + semis;
    }

    static bool isChordTone(int degree, int chord) {
        const int rel = ((degree - chord) % 7 + 7) % 7;
        return rel == 0 || rel == 2 || rel == 4;
    }
    static int snapToChord(int degree, int chord) {
        for (int d : {0, -1, 1, -2, 2})
            if (isChordTone(degree + d, chord)) return degree + d;
        return degree;
    }

    Motif makeMotif();
    void playMotif(Part& part, const Motif& motif, double barStart, const int chords[2], Inst inst, int shift,
                   bool cadence, float velocity, bool harmony);
    void addSection(Part& part, Section kind, int bars, double start, int sectionIndex);
    void addTurnaround(Part& part, double start);
    void addComp(Part& part, double barStart, int chord, float velocity);
    void addPad(Part& part, double barStart, int chord, float velocity);
    void addBass(Part& part, double barStart, int chord, int nextChord, bool sparse);
    void addDrums(Part& part, double barStart, bool full, bool fill, float velocity);
    void renderPart(const Part& part, Stereo& out, std::int64_t frames);

    const TrackPlan& plan_;
    Rng rng_;
    DrumKit kit_;
    int steps_;
    std::int64_t loopStart_, gridStart_, period_;
    double bar_, beat_;
    double sectionEnd_ = 0.0;  // melodies stop before the end of the section being written
    Motif motifA_, motifA2_, motifB_, motifB2_;
};

// A two-bar motif: rhythm cells per beat and a contour that wanders by small steps, closing with a
// longer note and a breath.
Motif Composer::makeMotif() {
    Motif motif;
    const int beats = plan_.beatsPerBar;
    const double fast = beat_ < kRate * 0.42 ? 0.5 : 1.0;  // fewer sixteenths at quick tempos
    int contour = rng_.below(3) - 1;
    auto nextContour = [&] {
        static constexpr int kSteps[] = {-2, -1, -1, -1, 0, 1, 1, 1, 2, 3, -3, 2, -2};
        int step = kSteps[rng_.below(13)];
        if (contour > 3 && step > 0) step = -step;
        if (contour < -3 && step < 0) step = -step;
        contour += step;
        return contour;
    };
    for (int bar = 0; bar < 2; ++bar) {
        for (int beat = 0; beat < beats; ++beat) {
            const int at = bar * steps_ + beat * 4;
            if (bar == 1 && beat == beats - 1) break;  // breath before the next motif
            if (bar == 1 && beat == beats - 2) {
                motif.push_back({at, 6, nextContour()});
                break;
            }
            const double r = rng_.unit();
            if (r < 0.28) {
                motif.push_back({at, 4, nextContour()});
            } else if (r < 0.60) {
                motif.push_back({at, 2, nextContour()});
                motif.push_back({at + 2, 2, nextContour()});
            } else if (r < 0.72) {
                motif.push_back({at, 3, nextContour()});
                motif.push_back({at + 3, 1, nextContour()});
            } else if (r < 0.82) {
                motif.push_back({at + 2, 2, nextContour()});
            } else if (r < 0.82 + 0.1 * fast) {
                for (int s = 0; s < 4; ++s) motif.push_back({at + s, 1, nextContour()});
            } else if (beat + 1 < beats - (bar == 1 ? 2 : 0)) {
                motif.push_back({at, 8, nextContour()});
                ++beat;
            } else {
                motif.push_back({at, 4, nextContour()});
            }
        }
    }
    return motif;
}

// Plays `motif` over two bars with the given chords. Notes on strong beats land on chord tones;
// `shift` moves the whole line by scale steps; a cadence ends on a long chord tone near the tonic.
void Composer::playMotif(Part& part, const Motif& motif, double barStart, const int chords[2], Inst inst,
                         int shift, bool cadence, float velocity, bool harmony) {
    int lastDegree = 2;
    for (std::size_t i = 0; i < motif.size(); ++i) {
        const MotifNote& n = motif[i];
        const int bar = n.step / steps_;
        if (cadence && bar == 1) break;
        const int chord = chords[bar];
        int degree = 2 + n.contour + shift;
        const int inBar = n.step % steps_;
        if ((inBar % 8 == 0) || n.length >= 4) degree = snapToChord(degree, chord);
        while (degree > 9) degree -= 7;
        while (degree < -2) degree += 7;
        lastDegree = degree;
        const float accent = inBar % 4 == 0 ? 1.0f : 0.85f;
        const double start = stepTime(barStart, n.step);
        if (start >= sectionEnd_) break;
        const double length = std::min(stepsLength(n.length) * 0.92, sectionEnd_ - start - beat_ * 0.25);
        part.notes.push_back({start, length, pitch(degree, chord, 12), velocity * accent, inst, 0.0f});
        if (harmony) {
            const int low = degree - 2;
            part.notes.push_back(
                {start, length, pitch(low, chord, 12), velocity * accent * 0.6f, plan_.second, 0.35f});
        }
    }
    if (cadence && barStart + bar_ < sectionEnd_) {
        // A long closing note on the second bar's chord, nearest the last note.
        int degree = snapToChord(lastDegree, chords[1]);
        if (degree > 7) degree -= 7;
        const double start = barStart + bar_;
        const double length = stepsLength(steps_ - 4) * 0.95;
        part.notes.push_back({start, length, pitch(degree, chords[1], 12), velocity, inst, 0.0f});
        if (harmony)
            part.notes.push_back(
                {start, length, pitch(degree - 2, chords[1], 12), velocity * 0.6f, plan_.second, 0.35f});
    }
}

// Chords of the accompaniment instrument in the track's pattern, voiced close around the key.
void Composer::addComp(Part& part, double barStart, int chord, float velocity) {
    velocity *= 0.6f;  // accompaniment sits under the melody
    int tones[4] = {chord, chord + 2, chord + 4, chord + 7};
    double voiced[4];
    for (int i = 0; i < 4; ++i) {
        double p = pitch(tones[i], chord, 0);
        while (p > plan_.keyRoot + 9) p -= 12;
        while (p < plan_.keyRoot - 4) p += 12;
        voiced[i] = p;
    }
    std::sort(voiced, voiced + 3);
    voiced[3] = voiced[0] + 12;
    const Inst inst = plan_.chords;
    auto chordAt = [&](double step, double len, float vel) {
        for (int i = 0; i < 3; ++i)
            part.notes.push_back(
                {stepTime(barStart, step), stepsLength(len), voiced[i], vel, inst, -0.25f + 0.2f * i});
    };
    switch (plan_.comp) {
        case Comp::Pad: chordAt(0, steps_, velocity); break;
        case Comp::Offbeat:
            for (int s = 2; s < steps_; s += 4) chordAt(s, 1.5, velocity * 0.8f);
            break;
        case Comp::Waltz:
            chordAt(4, 2.5, velocity * 0.7f);
            chordAt(8, 2.5, velocity * 0.7f);
            break;
        case Comp::Syncopated: {
            static constexpr int kAt[] = {0, 3, 6, 10, 14};
            static constexpr int kLen[] = {3, 3, 3, 4, 2};
            for (int i = 0; i < 5; ++i)
                if (kAt[i] < steps_) chordAt(kAt[i], kLen[i] - 0.5, velocity * (i == 0 ? 0.85f : 0.7f));
            break;
        }
        case Comp::Arp8:
        case Comp::Arp16: {
            const int stride = plan_.comp == Comp::Arp8 ? 2 : 1;
            static constexpr int kOrder[] = {0, 1, 2, 3, 2, 1, 2, 3};
            for (int s = 0, k = 0; s < steps_; s += stride, ++k) {
                const double p = voiced[kOrder[k % 8]] + 12;
                const float pan = (k % 2 == 0) ? -0.4f : 0.4f;
                part.notes.push_back({stepTime(barStart, s), stepsLength(stride) * 0.9, p,
                                      velocity * (s % 4 == 0 ? 0.75f : 0.55f), inst, pan});
            }
            break;
        }
    }
}

// A sustained pad chord under the bar.
void Composer::addPad(Part& part, double barStart, int chord, float velocity) {
    for (int t : {chord, chord + 2, chord + 4}) {
        double p = pitch(t, chord, 0);
        while (p > plan_.keyRoot + 7) p -= 12;
        while (p < plan_.keyRoot - 5) p += 12;
        part.notes.push_back({barStart, bar_ * 0.97, p, velocity, Inst::Pad, 0.0f});
    }
}

// The bass line of one bar in the groove's pattern; `nextChord` lets walking lines lead on.
void Composer::addBass(Part& part, double barStart, int chord, int nextChord, bool sparse) {
    auto at = [&](double step, double len, int degreeFromRoot, float vel) {
        double p = pitch(chord + degreeFromRoot, chord, -24);
        while (p > 52) p -= 12;
        while (p < 33) p += 12;
        part.notes.push_back({stepTime(barStart, step), stepsLength(len) * 0.9, p, vel, plan_.bass, 0.0f});
    };
    auto octave = [&](double step, double len, float vel) {
        double p = pitch(chord, chord, -24);
        while (p > 52) p -= 12;
        while (p < 33) p += 12;
        part.notes.push_back(
            {stepTime(barStart, step), stepsLength(len) * 0.9, p + 12, vel, plan_.bass, 0.0f});
    };
    if (sparse) {
        at(0, steps_ * 0.5, 0, 0.8f);
        at(steps_ * 0.5, steps_ * 0.5, 4, 0.7f);
        return;
    }
    switch (plan_.groove) {
        case Groove::Pop:
        case Groove::Drive:
        case Groove::Anthem:
            for (int s = 0; s < steps_; s += 2) at(s, 2, s == 14 ? 4 : 0, s % 4 == 0 ? 0.9f : 0.7f);
            break;
        case Groove::March:
            at(0, 3, 0, 0.95f);
            at(4, 2, 4, 0.6f);
            at(8, 3, 4, 0.9f);
            at(12, 2, nextChord == chord ? 2 : nextChord - 1 - chord, 0.6f);  // step into the next chord
            break;
        case Groove::Shuffle: {
            static constexpr int kWalk[] = {0, 2, 4, 5};
            for (int b = 0; b < 4; ++b) at(b * 4, 3.5, kWalk[b], b == 0 ? 0.95f : 0.75f);
            break;
        }
        case Groove::Waltz: at(0, 3.5, (int(barStart / bar_) % 2) ? 4 : 0, 0.9f); break;
        case Groove::Funk:
            at(0, 2, 0, 0.95f);
            at(3, 1, 0, 0.6f);
            octave(6, 1, 0.7f);
            at(7, 1, 0, 0.6f);
            at(10, 2, 4, 0.8f);
            at(12, 1, 0, 0.7f);
            octave(14, 1, 0.65f);
            break;
        case Groove::Chill:
            at(0, 6, 0, 0.85f);
            at(6, 2, 4, 0.6f);
            at(8, 6, 0, 0.75f);
            at(14, 2, nextChord == chord ? 4 : nextChord - 1 - chord, 0.6f);
            break;
        case Groove::Electro:
            for (int s = 2; s < steps_; s += 4) at(s, 1.8, 0, 0.85f);
            octave(15, 1, 0.55f);
            break;
        case Groove::Whirl:
            for (int s = 0; s < steps_; s += 2) {
                if (s % 4 == 0)
                    at(s, 2, 0, 0.9f);
                else
                    octave(s, 2, 0.65f);
            }
            break;
    }
}

// One bar of drums from the groove's pattern; a fill takes over the bar's second half.
void Composer::addDrums(Part& part, double barStart, bool full, bool fill, float velocity) {
    const DrumPattern& p = kPatterns[int(plan_.groove)];
    const int half = steps_ / 2;
    for (int s = 0; s < steps_; ++s) {
        const double t = stepTime(barStart, s);
        const bool inFill = fill && s >= half;
        auto level = [](char c) { return c == 'x' ? 1.0f : c == 'o' ? 0.5f : 0.0f; };
        if (float k = level(p.kick[s]); k > 0.0f && (full || s % 8 == 0) && !(inFill && s % 4 != 0))
            part.hits.push_back({t, Drum::Kick, k * velocity});
        if (!inFill) {
            if (float n = level(p.snare[s]); n > 0.0f && full)
                part.hits.push_back({t, p.snareSound, n * velocity});
            if (float h = level(p.hat[s]); h > 0.0f)
                part.hits.push_back({t, Drum::Hat, h * velocity * float(0.82 + 0.18 * rng_.unit())});
            if (float o = level(p.open[s]); o > 0.0f && full)
                part.hits.push_back({t, Drum::OpenHat, o * velocity});
        }
    }
    if (fill) {
        // Snare building up, then toms falling into the next bar.
        for (int s = half; s < steps_; ++s) {
            const double t = stepTime(barStart, s);
            const float rise = 0.45f + 0.55f * float(s - half) / float(steps_ - half);
            if (s < steps_ - 4) {
                if (s % 2 == 0 || steps_ - half > 6)
                    part.hits.push_back({t, Drum::Snare, rise * velocity * 0.8f});
            } else {
                part.hits.push_back({t, Drum::Tom, rise * velocity, 1.35f - 0.12f * float(s - (steps_ - 4))});
            }
        }
    }
    if (plan_.groove == Groove::Chill || plan_.groove == Groove::Waltz)
        for (int s = 2; s < steps_; s += 4)
            part.hits.push_back({stepTime(barStart, s), Drum::Shaker, 0.7f * velocity});
}

// The bar that ends both the intro and the body: the dominant chord, a walk-up and a drum fill.
// It is composed from its own fixed seed so both copies are identical, which lets the intro hand
// over to the loop exactly as the loop's end does.
void Composer::addTurnaround(Part& part, double start) {
    const int chord = 4;
    // Ends in a short rest where a second, later loop start must join too, and where the loop is the
    // whole file, so that its first frames (which carry the end's last echoes) start near silence.
    const bool rest = plan_.gridShiftMs > 0 || plan_.loopMs == 0;
    const int beats = plan_.beatsPerBar;
    const double held = rest ? steps_ / 2 : steps_;
    for (int t : {chord, chord + 2, chord + 4}) {
        double p = pitch(t, chord, 0);
        while (p > plan_.keyRoot + 7) p -= 12;
        while (p < plan_.keyRoot - 5) p += 12;
        part.notes.push_back({start, stepsLength(held) * 0.9, p, 0.8f, Inst::Pad, 0.0f});
        part.notes.push_back({start, stepsLength(3), p + 12, 0.8f, plan_.chords, 0.0f});
    }
    // Bass: the root, then a climb towards the tonic.
    double root = pitch(chord, chord, -24);
    while (root > 52) root -= 12;
    while (root < 33) root += 12;
    part.notes.push_back({start, stepsLength(rest ? 4 : beats * 2) * 0.9, root, 0.9f, plan_.bass, 0.0f});
    if (!rest) {
        const int walk[3] = {4, 5, 6};
        for (int i = 0; i < 2; ++i) {
            double p = pitch(walk[i + 1], chord, -24);
            while (p > 52) p -= 12;
            while (p < 33) p += 12;
            part.notes.push_back(
                {stepTime(start, steps_ - 8 + 4 * i), stepsLength(3.5), p, 0.75f, plan_.bass, 0.0f});
        }
        // A melodic pick-up into the loop's first bar.
        for (int i = 0; i < 3; ++i)
            part.notes.push_back({stepTime(start, steps_ - 6 + 2 * i), stepsLength(1.8),
                                  pitch(4 + i, chord, 0), 0.75f + 0.08f * i, plan_.lead, 0.0f});
    }
    // Drums: downbeat, then a fill.
    part.hits.push_back({start, Drum::Kick, 1.0f});
    part.hits.push_back({start, Drum::Crash, 0.6f});
    const int last = rest ? steps_ - 4 : steps_;
    for (int s = steps_ / 2; s < last; ++s) {
        const float rise = 0.5f + 0.5f * float(s - steps_ / 2) / float(steps_ / 2);
        const bool tom = s >= last - 4;
        part.hits.push_back({stepTime(start, s), tom ? Drum::Tom : Drum::Snare, rise * (tom ? 1.0f : 0.8f),
                             tom ? 1.4f - 0.1f * float(s - (last - 4)) : 1.0f});
    }
    for (int s = 0; s < steps_ / 2; s += 2) part.hits.push_back({stepTime(start, s), Drum::Hat, 0.7f});
}

// All bars of one section starting at frame `start`.
void Composer::addSection(Part& part, Section kind, int bars, double start, int sectionIndex) {
    const bool minorTheme = kind == Section::B || kind == Section::B2;
    const Motif& first = minorTheme ? motifB_ : motifA_;
    const Motif& second = minorTheme ? motifB2_ : motifA2_;
    const int variation = sectionIndex % 3;
    sectionEnd_ = start + bars * bar_;
    for (int b = 0; b < bars; ++b) {
        const double barStart = start + b * bar_;
        const int chord = chordOf(kind, b);
        const int nextChord = chordOf(kind, b + 1);
        const bool lastBar = b == bars - 1;
        switch (kind) {
            case Section::LeadIn: {
                const bool drums = bars <= 2 || b >= bars / 2;
                addComp(part, barStart, chord, 0.75f);
                addBass(part, barStart, chord, nextChord, !drums);
                if (drums)
                    addDrums(part, barStart, b >= (bars * 3) / 4 || bars <= 2, lastBar && bars > 2, 0.8f);
                if (b >= bars / 2 && bars >= 4) addPad(part, barStart, chord, 0.6f);
                if (bars >= 4 && b >= bars / 2 && (b - bars / 2) % 2 == 0) {
                    // A quiet foretaste of the theme on the second instrument.
                    const int chords2[2] = {chord, nextChord};
                    playMotif(part, motifA_, barStart, chords2, plan_.second, 0, false, 0.6f, false);
                }
                if (b == 0 && plan_.groove == Groove::Whirl)
                    part.hits.push_back({barStart, Drum::Wind, 1.0f});
                break;
            }
            case Section::C:
                addComp(part, barStart, chord, 0.6f);
                addPad(part, barStart, chord, 0.85f);
                addBass(part, barStart, chord, nextChord, true);
                addDrums(part, barStart, false, false, 0.6f);
                if (b % 2 == 0) {
                    // A slow line of the second instrument on chord tones.
                    const int chords2[2] = {chord, nextChord};
                    const Motif slow = {{0, 8, 0}, {8, 8, 1}, {steps_, 12, -1}};
                    playMotif(part, slow, barStart, chords2, plan_.second, 0, false, 0.7f, false);
                }
                if (b == 0 && plan_.groove == Groove::Whirl)
                    part.hits.push_back({barStart, Drum::Wind, 1.0f});
                break;
            default: {
                const bool soft = kind == Section::IntroTheme;
                addComp(part, barStart, chord, soft ? 0.65f : 0.8f);
                if (kind != Section::A || plan_.comp == Comp::Pad)
                    addPad(part, barStart, chord, soft ? 0.5f : 0.6f);
                addBass(part, barStart, chord, nextChord, false);
                addDrums(part, barStart, !soft || b >= 4, lastBar || (b == 3 && !soft), soft ? 0.75f : 0.95f);
                if (b == 0 && !soft) part.hits.push_back({barStart, Drum::Crash, 0.8f});
                if (b % 2 == 0) {
                    const int chords2[2] = {chord, nextChord};
                    const int phrase = b / 2;  // a a' b a-cadence
                    const Motif& motif = phrase == 2 ? second : first;
                    const int shift = phrase == 1 ? (variation == 1 ? -1 : 2) : 0;
                    const Inst inst = soft ? plan_.second : plan_.lead;
                    const bool harmony = kind == Section::A2 || kind == Section::B2;
                    playMotif(part, motif, barStart, chords2, inst, shift, phrase == 3, soft ? 0.75f : 0.9f,
                              harmony);
                }
                break;
            }
        }
    }
}

void Composer::renderPart(const Part& part, Stereo& out, std::int64_t frames) {
    Mix mix;
    mix.resize(frames);
    for (const Note& n : part.notes) renderNote(n, mix);
    for (const Hit& h : part.hits) kit_.renderHit(h, mix);
    addReverb(mix.send, mix.dry, 0.9f);
    out = std::move(mix.dry);
}

Stereo Composer::render() {
    // Body: sections of eight bars, the last one shortened so that the turnaround ends the body.
    static constexpr Section kOrder[] = {Section::A,  Section::B,  Section::A2, Section::C,
                                         Section::B2, Section::A2, Section::B,  Section::A2};
    std::vector<Span> body;
    int left = plan_.bodyBars - 1;
    for (int i = 0; left > 0; ++i) {
        const int bars = std::min(8, left);
        body.push_back({kOrder[i % 8], bars});
        left -= bars;
    }
    std::vector<Span> intro;
    if (plan_.introBars > 0) {
        const int themed = plan_.introBars >= 12 ? 8 * ((plan_.introBars - 4) / 8) : 0;
        const int leadIn = plan_.introBars - 1 - themed;
        if (leadIn > 0) intro.push_back({Section::LeadIn, leadIn});
        for (int t = 0; t < themed; t += 8) intro.push_back({Section::IntroTheme, 8});
    }

    Part introPart, bodyPart;
    double at = 0.0;
    int index = 0;
    for (const Span& s : intro) {
        addSection(introPart, s.kind, s.bars, at, index++);
        at += s.bars * bar_;
    }
    if (plan_.introBars > 0) addTurnaround(introPart, double(gridStart_) - bar_);
    at = double(gridStart_);
    for (const Span& s : body) {
        addSection(bodyPart, s.kind, s.bars, at, index++);
        at += s.bars * bar_;
    }
    addTurnaround(bodyPart, at);

    // Render: the body with three seconds of tail past its end, which wraps onto the loop start.
    const std::int64_t end = loopStart_ + period_;
    const std::int64_t tail = 3 * kRate;
    Stereo bodyMix, introMix;
    renderPart(bodyPart, bodyMix, end + tail);
    Stereo out;
    out.resize(end);
    for (std::int64_t f = loopStart_; f < end; ++f) {
        out.data[std::size_t(f) * 2] = bodyMix.data[std::size_t(f) * 2];
        out.data[std::size_t(f) * 2 + 1] = bodyMix.data[std::size_t(f) * 2 + 1];
    }
    for (std::int64_t i = 0; i < tail; ++i) {
        const std::int64_t f = loopStart_ + i % period_;
        out.data[std::size_t(f) * 2] += bodyMix.data[std::size_t(end + i) * 2];
        out.data[std::size_t(f) * 2 + 1] += bodyMix.data[std::size_t(end + i) * 2 + 1];
    }
    if (loopStart_ > 0) {
        // The intro, handing over to a copy of the loop's own last bar just before that bar begins.
        renderPart(introPart, introMix, loopStart_);
        const auto handover = std::int64_t(std::ceil(double(gridStart_) - bar_));
        const std::int64_t fade = kRate / 40;
        for (std::int64_t f = 0; f < loopStart_; ++f) {
            const double w = std::clamp(double(f - (handover - fade)) / double(fade), 0.0, 1.0);
            for (int c = 0; c < 2; ++c) {
                const std::size_t i = std::size_t(f) * 2 + std::size_t(c);
                const float own = introMix.data[i];
                const float loop = f + period_ < end ? out.data[i + std::size_t(period_) * 2] : 0.0f;
                out.data[i] = float(own * (1.0 - w) + loop * w);
            }
        }
    }
    // Level: peaks at -3 dBFS, leaving room for the encoder's overshoot.
    float peak = 0.0f;
    for (float s : out.data) peak = std::max(peak, std::fabs(s));
    if (peak > 0.0f) {
        const float scale = float(dbGain(-3.0)) / peak;
        for (float& s : out.data) s *= scale;
    }
    return out;
}

}  // namespace

Stereo composeTrack(const TrackPlan& plan) { return Composer(plan).render(); }

}  // namespace forge::audio
