// The music files and how each is composed: loop start, bars, key, groove and instruments.
#pragma once

#include <cstdint>
#include <string_view>

namespace forge::audio {

// Synthesised instruments of the composer.
enum class Inst : std::uint8_t {
    PulseLead,  // soft square lead with vibrato
    Brass,      // filtered saws that open on the attack
    Flute,      // breathy sine with vibrato
    Theremin,   // gliding sine with a wide vibrato
    Bell,       // FM bell
    MusicBox,   // high, short FM tine
    EPiano,     // FM electric piano
    Pluck,      // FM harp-like pluck
    Pad,        // slow detuned saws, low-passed
    Organ,      // additive drawbar organ with tremolo
    Bass,       // saw and sub sine with a plucked filter
    Tuba,       // round, soft low brass for oom-pah
};

// Drum and accompaniment feels.
enum class Groove : std::uint8_t { Pop, March, Shuffle, Waltz, Funk, Chill, Electro, Drive, Anthem, Whirl };
enum class Comp : std::uint8_t { Pad, Offbeat, Arp8, Arp16, Waltz, Syncopated };

// One music file. The intro is `introBars` whole bars that end exactly at `loopMs`; the body of
// `bodyBars` bars loops back there. `gridShiftMs` starts the bar grid that much after the loop start
// (used where a second loop start a little later must join cleanly too).
struct TrackPlan {
    std::string_view file;
    int loopMs;
    int gridShiftMs;
    int introBars;
    int bodyBars;
    int beatsPerBar;
    double bpmWithoutIntro;  // tempo when there is no intro to fit
    int keyRoot;             // MIDI note of the tonic, around middle C
    bool minor;
    int progressionA, progressionB;
    Groove groove;
    Comp comp;
    Inst lead, second, chords, bass;
    double swing;  // 0.5 straight, up to ~0.66 for a shuffle
    std::uint32_t seed;
};

// Play tracks: the loop start is the file's, and the menu reaches mainbgm_12 at 14150 ms as well,
// so that track's bars start 10 ms after 14140 and its body ends in a short rest.
inline constexpr TrackPlan kTracks[] = {
    // Play music 1: bright pop.
    {"mainbgm_01.ogg", 34050, 0, 20, 32, 4, 0, 62, false, 0, 2, Groove::Pop, Comp::Offbeat, Inst::PulseLead,
     Inst::Bell, Inst::EPiano, Inst::Bass, 0.5, 101},
    // Play music 2: a bouncy shuffle.
    {"mainbgm_02.ogg", 13333, 0, 8, 40, 4, 0, 65, false, 1, 3, Groove::Shuffle, Comp::Syncopated, Inst::Flute,
     Inst::Pluck, Inst::EPiano, Inst::Bass, 0.62, 202},
    // Play music 3: driving minor.
    {"mainbgm_03.ogg", 3075, 0, 2, 40, 4, 0, 57, true, 0, 2, Groove::Drive, Comp::Arp16, Inst::Brass,
     Inst::PulseLead, Inst::Pluck, Inst::Bass, 0.5, 303},
    // The travelling tiger: a cheerful two-beat march.
    {"mainbgm_04.ogg", 2770, 0, 2, 48, 4, 0, 58, false, 1, 2, Groove::March, Comp::Offbeat, Inst::Brass,
     Inst::Flute, Inst::Organ, Inst::Tuba, 0.5, 404},
    // Play music 5: funky groove.
    {"mainbgm_05.ogg", 4350, 0, 2, 32, 4, 0, 64, true, 3, 1, Groove::Funk, Comp::Syncopated, Inst::PulseLead,
     Inst::EPiano, Inst::EPiano, Inst::Bass, 0.56, 505},
    // Play music 6: relaxed.
    {"mainbgm_06.ogg", 5045, 0, 2, 24, 4, 0, 67, false, 2, 3, Groove::Chill, Comp::Arp8, Inst::EPiano,
     Inst::Flute, Inst::Pluck, Inst::Bass, 0.58, 606},
    // The ghost: a spooky, playful waltz.
    {"mainbgm_07.ogg", 24757, 0, 12, 32, 3, 0, 62, true, 1, 3, Groove::Waltz, Comp::Waltz, Inst::Theremin,
     Inst::MusicBox, Inst::Organ, Inst::Tuba, 0.5, 707},
    // Play music 8: electro.
    {"mainbgm_12.ogg", 14140, 10, 8, 36, 4, 0, 60, false, 3, 0, Groove::Electro, Comp::Arp16, Inst::PulseLead,
     Inst::Bell, Inst::Pluck, Inst::Bass, 0.5, 808},
    // The opening theme (also under the ending credits): heroic anthem.
    {"mainbgm_14.ogg", 9580, 0, 6, 56, 4, 0, 63, false, 0, 2, Groove::Anthem, Comp::Pad, Inst::Brass,
     Inst::Bell, Inst::Pad, Inst::Bass, 0.5, 909},
    // The wind brothers: fast, whirling minor.
    {"mainbgm_13.ogg", 37300, 0, 24, 32, 4, 0, 59, true, 3, 2, Groove::Whirl, Comp::Arp16, Inst::Flute,
     Inst::PulseLead, Inst::Pluck, Inst::Bass, 0.5, 1010},
    // The menu: friendly and light, looping from its beginning.
    {"menubgm.ogg", 0, 0, 0, 32, 4, 116, 57, false, 1, 3, Groove::Chill, Comp::Syncopated, Inst::Bell,
     Inst::Flute, Inst::EPiano, Inst::Bass, 0.55, 1111},
    // Character select: playful anticipation, looping from its beginning.
    {"SelectBgm.ogg", 0, 0, 0, 24, 4, 128, 60, false, 0, 1, Groove::Pop, Comp::Arp8, Inst::Pluck,
     Inst::PulseLead, Inst::MusicBox, Inst::Bass, 0.5, 1212},
};

// Frame (at 44100 Hz) where the game's mixer jumps back for a loop start in milliseconds.
constexpr std::int64_t loopFrame(int ms) { return std::int64_t(ms) * 44100 / 1000; }

}  // namespace forge::audio
