// STUB: replaced by the input module.
#include "platform/detail.h"
#include "platform/kit.h"
#include <cstring>
namespace kit {
int keyboardState(unsigned char* keys256) { std::memset(keys256, 0, 256); return 0; }
int joypadState(int) { return 0; }
int joypadCount() { return 0; }
}  // namespace kit
namespace kit::detail {
void inputInit(bool) {}
void inputShutdown() {}
void inputHandleEvent(const SDL_Event&) {}
void inputSetKey(int, bool) {}
void inputSetPad(int, int) {}
void inputSetPadCount(int) {}
}  // namespace kit::detail
