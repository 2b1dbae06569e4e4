// STUB: replaced by the kit core (settings, backends, clock, random).
#include "platform/detail.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include <random>
namespace kit::detail {
Settings& settings() { static Settings s; return s; }
DrawState& drawState() { static DrawState d; return d; }
SDL_Renderer* renderer() { return nullptr; }
void showMessageBox(const char*, const char*) {}
}  // namespace kit::detail
namespace kit {
static std::mt19937 g_random;
int initialiseKit() { return 0; }
void shutdownKit() {}
int processMessages() { return 0; }
void setScreenMode(int, int, int, int) {}
void setWindowed(int) {}
void setWindowTitle(const char*) {}
void setWindowIcon(int) {}
void setGraphicsResetOnModeChange(int) {}
void setRunWhenInactive(int) {}
void setLogOutput(int) {}
void setWaitForVSync(int) {}
void setUseArchives(int) {}
void setArchiveExtension(const char*) {}
void setArchiveKey(const char*) {}
void setDefaultFontSize(int) {}
void setDefaultFontThickness(int) {}
void setDefaultFontType(int) {}
void setDrawTargetBack(int) {}
void clearScreen(const Rect*) {}
void flipScreen() {}
Colour makeColor(int r, int g, int b) { return (Colour(r & 255) << 16) | (Colour(g & 255) << 8) | Colour(b & 255); }
void setBlendMode(int, int) {}
void setBrightness(int, int, int) {}
int nowMs() { return 0; }
void seedRandom(int seed) { g_random.seed(static_cast<unsigned>(seed)); }
int randomUpTo(int max) { return static_cast<int>((std::uint64_t(g_random()) * std::uint64_t(max + 1)) >> 32); }
void messageBox(const char* caption, const char* text) { detail::showMessageBox(caption, text); }
int loadImage(const char*, int) { return -1; }
int loadImageCells(const char*, int count, int, int, int, int, int* out, int) { for (int i = 0; i < count; ++i) out[i] = -1; return -1; }
int deriveImage(int, int, int, int, int) { return -1; }
void deleteImage(int, int) {}
int drawImage(int, int, int, int) { return -1; }
int drawBox(int, int, int, int, Colour, int) { return 0; }
int imageSize(int, int*, int*) { return -1; }
}  // namespace kit
namespace kit::headless {
void enable() {}
bool enabled() { return true; }
void setClockStart(int) {}
void advanceClock(int) {}
void setFrameHook(std::function<bool(int)>) {}
int frameNumber() { return 0; }
void setKey(int, bool) {}
void setPad(int, int) {}
void setPadCount(int) {}
bool savePresentedFrame(const std::string&) { return false; }
const std::vector<std::uint32_t>& presentedFrame() { static std::vector<std::uint32_t> v; return v; }
void setPresentHook(std::function<void(int)>) {}
const std::vector<std::string>& messageBoxes() { static std::vector<std::string> v; return v; }
std::vector<std::string> missingFiles() { return {}; }
LiveHandles liveHandles() { return {}; }
}  // namespace kit::headless
