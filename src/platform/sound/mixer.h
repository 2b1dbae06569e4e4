// The kit's own mixer: every loaded sound, its voices, and the mixing of them into stereo float.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/detail.h"
#include "platform/sound/decoding_voice.h"
#include "platform/sound/limiter.h"
#include "platform/sound/sound_source.h"

namespace kit::detail {

// One play of a sound; a handle has a few so that an effect can overlap itself.
struct Voice {
    bool playing = false;
    bool looping = false;
    std::uint64_t startedAt = 0;              // serial of the play that started it: the lowest is the oldest
    std::int64_t position = 0;                // decoded sounds: the next frame
    std::unique_ptr<DecodingVoice> decoding;  // Ogg sources: the voice's own decoder

    bool atEnd(const SoundSource& source) const {
        return decoding ? decoding->finished() : position >= source.frames();
    }
};

// A loaded sound: its samples, voices, pan and loop point.
struct Sound {
    SoundSource source;
    std::vector<Voice> voices;
    float gainLeft = 1.0f, gainRight = 1.0f;
    std::int64_t loopFrame = 0;  // in the frames of SoundSource::frames()
};

// The table of sound handles and the mixer that plays them. Every public method takes the lock,
// which the audio callback also holds while mixing, so the main thread keeps its part short:
// files are read and decoders opened before the lock is taken and freed after it is released.
class Mixer {
public:
    int rate() const { return rate_; }
    // Also starts the limiter afresh.
    void setRate(int rate);

    // A handle for `source` with `voices` voices.
    int add(SoundSource&& source, int voices);
    // Playing needs a decoder for Ogg sources, opened outside the lock.
    int play(int handle, bool looping, bool fromStart);
    int stop(int handle);
    int isPlaying(int handle);
    int setLoopStart(int milliseconds, int handle);
    int setPan(int pan, int handle);
    int remove(int handle);
    void removeAll();
    int liveCount();
    // The file of every sound with a voice playing, and whether one of its voices loops.
    std::vector<PlayingSound> playing();

    // Overwrites `frames` interleaved stereo frames of `out` with the mix of every playing voice,
    // limited to stay inside full scale.
    void mix(float* out, int frames);

private:
    struct Slot {
        std::unique_ptr<Sound> sound;
        int generation = 1;
    };

    Sound* find(int handle);  // with the lock held; null for a bad or stale handle
    // The voice a new play takes: a free one, else the oldest playing one.
    static Voice& voiceForNewPlay(Sound& sound);
    // The voice a play that keeps the position continues, if any.
    static Voice* voiceToResume(Sound& sound);
    void mixVoice(Sound& sound, Voice& voice, float* out, int frames);

    std::mutex mutex_;
    std::vector<Slot> slots_;
    std::vector<int> freeSlots_;
    std::uint64_t playSerial_ = 0;
    Limiter limiter_;
    std::atomic<int> rate_{48000};
};

}  // namespace kit::detail
