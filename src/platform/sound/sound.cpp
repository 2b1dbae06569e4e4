// The kit's sound functions and the audio device that runs the mixer.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/detail.h"
#include "platform/kit.h"
#include "platform/sound/mixer.h"

namespace kit::detail {
namespace {

constexpr int kPreferredRate = 48000;
constexpr int kDeviceFrames = 1024;
constexpr int kFramesPerSecond = 60;

// The audio device (if one opened) and the headless clock of the mixer.
struct SoundState {
    Mixer mixer;
    int dataMode = 0;
    bool initialised = false;
    bool subsystemStarted = false;
    SDL_AudioDeviceID device = 0;
    int headlessRemainder = 0;          // rate * frames so far, modulo 60
    std::vector<float> headlessBuffer;  // one 60th of a second, reused
};

SoundState& state() {
    static SoundState s;
    return s;
}

void SDLCALL audioCallback(void*, Uint8* stream, int bytes) {
    state().mixer.mix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}

// Opens the default output as float stereo; on any failure the kit simply stays silent.
void openDevice(SoundState& s) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    s.subsystemStarted = true;
    SDL_AudioSpec want{};
    want.freq = kPreferredRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = audioCallback;
    SDL_AudioSpec have{};
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (s.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.subsystemStarted = false;
        return;
    }
    s.mixer.setRate(have.freq);
    SDL_PauseAudioDevice(s.device, 0);
}

}  // namespace

void soundInit(bool openDeviceToo) {
    SoundState& s = state();
    if (s.initialised) soundShutdown();
    s.initialised = true;
    s.mixer.setRate(kPreferredRate);
    s.headlessRemainder = 0;
    if (openDeviceToo) openDevice(s);
    s.headlessBuffer.assign(std::size_t(s.mixer.rate() / kFramesPerSecond + 1) * 2, 0.0f);
}

void soundShutdown() {
    SoundState& s = state();
    if (s.device != 0) SDL_CloseAudioDevice(s.device);  // waits for a running callback
    s.device = 0;
    if (s.subsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.subsystemStarted = false;
    s.mixer.removeAll();
    s.initialised = false;
}

void mixAudio(float* out, int frames) { state().mixer.mix(out, frames); }

int mixerRate() { return state().mixer.rate(); }

int mixOneFrameHeadless(const float** mixed) {
    SoundState& s = state();
    if (s.device != 0) return 0;  // the device's callback drives the mixer
    s.headlessRemainder += s.mixer.rate();
    const int frames = s.headlessRemainder / kFramesPerSecond;
    s.headlessRemainder %= kFramesPerSecond;
    const std::size_t needed = std::size_t(frames) * 2;
    if (s.headlessBuffer.size() < needed) s.headlessBuffer.resize(needed);
    s.mixer.mix(s.headlessBuffer.data(), frames);
    if (mixed) *mixed = s.headlessBuffer.data();
    return frames;
}

int liveSoundCount() { return state().mixer.liveCount(); }

std::vector<PlayingSound> playingSounds() { return state().mixer.playing(); }

int soundDataMode() { return state().dataMode; }

}  // namespace kit::detail

namespace kit {

using detail::state;

// The third argument (a sound to share data with) is accepted for compatibility; each handle
// holds its own data.
int loadSound(const char* path, int voices, int) {
    detail::SoundSource source;
    if (!detail::loadSoundSource(path, state().dataMode, state().mixer.rate(), source)) return -1;
    return state().mixer.add(std::move(source), voices);
}

int setSoundDataMode(int mode) {
    if (mode > 3) return -1;
    state().dataMode = mode == 2 || mode == 3 ? mode : 0;
    return 0;
}

// Type 0 would block the game until the end; it is played in the background like type 1.
int playSound(int sound, int playType, int fromStart) {
    return state().mixer.play(sound, playType == 3, fromStart != 0);
}

int stopSound(int sound) { return state().mixer.stop(sound); }
int isSoundPlaying(int sound) { return state().mixer.isPlaying(sound); }
int setSoundLoopStart(int milliseconds, int sound) { return state().mixer.setLoopStart(milliseconds, sound); }
int setSoundPan(int pan, int sound) { return state().mixer.setPan(pan, sound); }
int deleteSound(int sound) { return state().mixer.remove(sound); }

void freeSound(int sound) {
    if (sound != -1) deleteSound(sound);
}

}  // namespace kit
