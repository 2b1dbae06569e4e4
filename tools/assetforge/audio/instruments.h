// Renders single notes and drum hits of the composer into a stereo mix and a reverb send.
#pragma once

#include <array>
#include <vector>

#include "audio/dsp.h"
#include "audio/music_tracks.h"

namespace forge::audio {

// One note: `start` and `length` in frames of the target buffer, pitch as a MIDI number.
struct Note {
    double start;
    double length;
    double midi;
    float velocity;
    Inst inst;
    float pan;  // -1 left .. 1 right
};

enum class Drum : std::uint8_t { Kick, Snare, Clap, Hat, OpenHat, Crash, Tom, Shaker, Rim, Wind, Count };

struct Hit {
    double start;  // frames
    Drum drum;
    float velocity;
    float pitch = 1.0f;  // playback-rate factor (toms)
};

// Where notes go: the dry stereo mix and a mono reverb send.
struct Mix {
    Stereo dry;
    std::vector<float> send;
    void resize(std::int64_t frames) {
        dry.resize(frames);
        send.assign(std::size_t(frames), 0.0f);
    }
};

// Adds `note` to `mix`.
void renderNote(const Note& note, Mix& mix);

// Pre-rendered drum sounds, one clip each, mixed in by `renderHit`.
class DrumKit {
public:
    explicit DrumKit(std::uint64_t seed);
    void renderHit(const Hit& hit, Mix& mix) const;

private:
    std::array<std::vector<float>, std::size_t(Drum::Count)> clips_;
};

// A small stereo reverb (parallel combs into all-passes) fed from a mono send.
void addReverb(const std::vector<float>& send, Stereo& out, float wet);

}  // namespace forge::audio
