/*
 * Keeps loaded sounds in a table of slots reached through integer handles and adds their playing
 * voices into one stereo buffer, which the limiter then brings inside full scale. Calls such as
 * play, stop and setPan change state under the mutex, and the next mix() acts on it under the same
 * mutex. Starting an Ogg source takes two locked steps with the decoder opened between them, so
 * the handle is looked up again in the second.
 */
#include "platform/sound/mixer.h"

#include <algorithm>
#include <cmath>

namespace kit::detail {
namespace {

// Handles carry the slot in the low bits and the slot's generation above, so a handle kept after
// deleteSound never reaches the sound that later takes its slot.
constexpr int kSlotBits = 16;
constexpr int kSlotMask = (1 << kSlotBits) - 1;
constexpr int kGenerationLimit = 1 << (31 - kSlotBits);
constexpr int kPanLimit = 10000;

// Slot 3 in generation 1 gives 65539. The highest slot and generation, 65535 and 32767, give
// 2147483647, so a handle always fits a positive int and -1 stays free for errors.
int makeHandle(int slot, int generation) { return generation << kSlotBits | slot; }

// Runs from 1 to 32767 and then back to 1. Generation 0 is skipped, so a handle below 65536 never
// matches a slot.
int nextGeneration(int generation) { return generation + 1 < kGenerationLimit ? generation + 1 : 1; }

// Gain of the channel on the other side of `pan`: pan / 100 dB down, silent at the far end.
float oppositeGain(int pan) {
    const int amount = std::abs(pan);
    // The formula alone would still give 0.00001 here. For comparison, a pan of 600 is 6 dB down,
    // a gain of about 0.5.
    if (amount >= kPanLimit) return 0.0f;
    return float(std::pow(10.0, -amount / 2000.0));
}

}  // namespace

void Mixer::setRate(int rate) {
    std::lock_guard lock(mutex_);
    // The rate is atomic so that rate() needs no lock: setLoopStart calls it while already holding
    // this mutex, which is not recursive.
    rate_ = rate;
    limiter_.setRate(rate);
}

Sound* Mixer::find(int handle) {
    if (handle < 0) return nullptr;
    const auto slot = std::size_t(handle & kSlotMask);
    if (slot >= slots_.size() || slots_[slot].generation != handle >> kSlotBits) return nullptr;
    // An emptied slot holds a null pointer, so even a handle with its current generation finds
    // nothing until the slot is filled again.
    return slots_[slot].sound.get();
}

int Mixer::add(SoundSource&& source, int voices) {
    auto sound = std::make_unique<Sound>();
    sound->source = std::move(source);
    // At least one voice, because voiceForNewPlay dereferences its choice without a check.
    sound->voices.resize(std::size_t(std::clamp(voices, 1, 8)));
    std::lock_guard lock(mutex_);
    int slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        // Slot numbers must fit in 16 bits, so the table stops growing at 65536 slots.
        if (slots_.size() > std::size_t(kSlotMask)) return -1;
        slot = int(slots_.size());
        slots_.emplace_back();
    }
    slots_[std::size_t(slot)].sound = std::move(sound);
    return makeHandle(slot, slots_[std::size_t(slot)].generation);
}

Voice& Mixer::voiceForNewPlay(Sound& sound) {
    Voice* best = nullptr;
    for (Voice& v : sound.voices) {
        // Free voices also compete by age: those never played have serial 0 and go first, and the
        // one stopped last goes last, which keeps it available for resuming as long as possible.
        if (!best || (best->playing && !v.playing) ||
            (best->playing == v.playing && v.startedAt < best->startedAt))
            best = &v;
    }
    return *best;
}

Voice* Mixer::voiceToResume(Sound& sound) {
    Voice* latest = nullptr;
    for (Voice& v : sound.voices) {
        if (v.startedAt > 0 && (!latest || v.startedAt > latest->startedAt)) latest = &v;
    }
    // Only the most recently started voice counts. If it has run to its end, the result is null
    // and play() starts a new voice instead of reviving an older one.
    return latest && !latest->atEnd(sound.source) ? latest : nullptr;
}

int Mixer::play(int handle, bool looping, bool fromStart) {
    SoundSource opener;
    {
        std::lock_guard lock(mutex_);
        Sound* sound = find(handle);
        if (!sound) return -1;
        if (!fromStart) {
            bool any = false;
            for (Voice& v : sound->voices) {
                // A sound that is already playing is not started again; its playing voices just
                // take over the new loop setting.
                if (v.playing) v.looping = looping;
                any = any || v.playing;
            }
            if (any) return 0;
            if (Voice* v = voiceToResume(*sound)) {
                v->playing = true;
                v->looping = looping;
                // A fresh serial makes the resumed voice the newest, so it is the last to be taken
                // over by a new play.
                v->startedAt = ++playSerial_;
                return 0;
            }
        }
        if (sound->source.decoded()) {
            Voice& v = voiceForNewPlay(*sound);
            v.position = 0;
            v.playing = true;
            v.looping = looping;
            v.startedAt = ++playSerial_;
            return 0;
        }
        // Copied out under the lock, because the sound may be removed while the decoder is being
        // opened without it.
        opener.compressed = sound->source.compressed;
        opener.streamPath = sound->source.streamPath;
    }
    // Declared before the lock so that the decoder it swaps out is freed after the unlock.
    auto decoder = opener.openDecoder();
    if (!decoder) return -1;
    auto decoding = std::make_unique<DecodingVoice>(std::move(decoder), rate());
    std::lock_guard lock(mutex_);
    // The sound may be gone by now. If its slot was reused meanwhile, the generation differs and
    // the lookup still fails.
    Sound* sound = find(handle);
    if (!sound) return -1;
    Voice& v = voiceForNewPlay(*sound);
    std::swap(v.decoding, decoding);
    v.playing = true;
    v.looping = looping;
    v.startedAt = ++playSerial_;
    return 0;
}

int Mixer::stop(int handle) {
    std::lock_guard lock(mutex_);
    Sound* sound = find(handle);
    if (!sound) return -1;
    // Position, decoder and serial stay as they are, so a later play with fromStart false
    // continues from here.
    for (Voice& v : sound->voices) v.playing = false;
    return 0;
}

int Mixer::isPlaying(int handle) {
    std::lock_guard lock(mutex_);
    const Sound* sound = find(handle);
    if (!sound) return -1;
    return std::any_of(sound->voices.begin(), sound->voices.end(), [](const Voice& v) { return v.playing; });
}

int Mixer::setLoopStart(int milliseconds, int handle) {
    std::lock_guard lock(mutex_);
    Sound* sound = find(handle);
    if (!sound) return -1;
    const SoundSource& source = sound->source;
    // Decoded samples are stored at the mixer's rate, while a decoder seeks in source frames. So
    // 500 ms is frame 24000 for decoded sound at 48000, but 22050 for an Ogg source at 44100.
    const std::int64_t frameRate = source.decoded() ? rate() : source.rate;
    const std::int64_t frame = milliseconds < 0 ? 0 : std::int64_t(milliseconds) * frameRate / 1000;
    // A loop point at or past the end falls back to the start.
    sound->loopFrame = frame < source.frames() ? frame : 0;
    return 0;
}

int Mixer::setPan(int pan, int handle) {
    std::lock_guard lock(mutex_);
    Sound* sound = find(handle);
    if (!sound) return -1;
    pan = std::clamp(pan, -kPanLimit, kPanLimit);
    // A positive pan lowers the left channel and a negative one the right; the side panned towards
    // stays at full gain.
    sound->gainLeft = pan > 0 ? oppositeGain(pan) : 1.0f;
    sound->gainRight = pan < 0 ? oppositeGain(pan) : 1.0f;
    return 0;
}

int Mixer::remove(int handle) {
    std::unique_ptr<Sound> doomed;  // freed after the unlock
    std::lock_guard lock(mutex_);
    if (!find(handle)) return -1;
    Slot& slot = slots_[std::size_t(handle & kSlotMask)];
    doomed = std::move(slot.sound);
    // Changing the generation is what makes every handle given out for this sound stale before the
    // slot is offered again.
    slot.generation = nextGeneration(slot.generation);
    freeSlots_.push_back(handle & kSlotMask);
    return 0;
}

void Mixer::removeAll() {
    std::vector<std::unique_ptr<Sound>> doomed;  // freed after the unlock
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].sound) continue;
        doomed.push_back(std::move(slots_[i].sound));
        slots_[i].generation = nextGeneration(slots_[i].generation);
        freeSlots_.push_back(int(i));
    }
}

int Mixer::liveCount() {
    std::lock_guard lock(mutex_);
    return int(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.sound != nullptr; }));
}

std::vector<PlayingSound> Mixer::playing() {
    std::vector<PlayingSound> out;
    std::lock_guard lock(mutex_);
    for (const Slot& slot : slots_) {
        if (!slot.sound) continue;
        const auto& voices = slot.sound->voices;
        if (std::none_of(voices.begin(), voices.end(), [](const Voice& v) { return v.playing; })) continue;
        // A stopped voice keeps its looping flag, so only voices that are playing may count here.
        const bool looped = std::any_of(voices.begin(), voices.end(),
                                        [](const Voice& v) { return v.playing && v.looping; });
        out.push_back({slot.sound->source.path, looped});
    }
    return out;
}

void Mixer::mixVoice(Sound& sound, Voice& voice, float* out, int frames) {
    const float gl = sound.gainLeft, gr = sound.gainRight;
    if (voice.decoding) {
        const int done = voice.decoding->mixInto(out, frames, gl, gr, voice.looping, sound.loopFrame);
        if (done < frames || voice.decoding->finished()) voice.playing = false;
        return;
    }
    const float* pcm = sound.source.pcm.data();
    const std::int64_t total = sound.source.frames();
    int done = 0;
    while (done < frames) {
        if (voice.position >= total) {
            if (!voice.looping) break;
            // A loop shorter than the buffer passes here several times in one call.
            voice.position = sound.loopFrame;
        }
        const int n = int(std::min<std::int64_t>(frames - done, total - voice.position));
        const float* in = pcm + 2 * voice.position;
        float* o = out + 2 * done;
        for (int i = 0; i < n; ++i) {
            o[2 * i] += in[2 * i] * gl;
            o[2 * i + 1] += in[2 * i + 1] * gr;
        }
        voice.position += n;
        done += n;
    }
    // A sound that ends exactly with the buffer stops now. A looping voice may rest at the end and
    // wraps on the next call.
    if (!voice.looping && voice.position >= total) voice.playing = false;
}

void Mixer::mix(float* out, int frames) {
    if (frames <= 0) return;
    // Voices add to the buffer, so it must start silent. Clearing it before locking keeps the
    // locked part short.
    std::fill(out, out + 2 * std::size_t(frames), 0.0f);
    std::lock_guard lock(mutex_);
    for (Slot& slot : slots_) {
        if (!slot.sound) continue;
        for (Voice& v : slot.sound->voices) {
            if (v.playing) mixVoice(*slot.sound, v, out, frames);
        }
    }
    // Voices play at full volume, so several loud ones together go past full scale.
    limiter_.process(out, frames);
}

}  // namespace kit::detail
