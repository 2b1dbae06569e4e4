// STUB: replaced by the sound module.
#include "platform/detail.h"
#include "platform/kit.h"
namespace kit {
int loadSound(const char*, int, int) { return -1; }
int setSoundDataMode(int mode) { return mode > 3 ? -1 : 0; }
int playSound(int, int, int) { return -1; }
int stopSound(int) { return -1; }
int isSoundPlaying(int) { return -1; }
int setSoundLoopStart(int, int) { return -1; }
int setSoundPan(int, int) { return -1; }
int deleteSound(int) { return -1; }
}  // namespace kit
namespace kit::detail {
void soundInit(bool) {}
void soundShutdown() {}
void mixAudio(float* out, int frames) { for (int i = 0; i < frames * 2; ++i) out[i] = 0.f; }
int mixerRate() { return 48000; }
void mixOneFrameHeadless() {}
int liveSoundCount() { return 0; }
}  // namespace kit::detail
