// The kit core: settings, start-up and shutdown of the modules, the backend seam, the clock,
// random numbers and message boxes.
#include <random>

#include "platform/detail.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "platform/render/screen.h"

namespace kit::detail {
namespace {

// Owned, and given back by shutdownKit only, never by the program's exit handlers: when the
// display goes away the display library ends the program from inside itself, and a screen torn
// down then would wait forever on the display that is gone.
Screen* g_screen = nullptr;

}  // namespace

Screen* currentScreen() { return g_screen; }

Settings& settings() {
    static Settings s;
    return s;
}

void showMessageBox(const char* caption, const char* text) {
    if (g_screen) {
        g_screen->showMessageBox(caption, text);
    } else if (settings().headless) {
        recordHeadlessMessageBox(caption, text);
    } else {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption ? caption : "", text ? text : "",
                                 nullptr);
    }
}

}  // namespace kit::detail

namespace kit {
namespace {

// The kit's random generator (a match draws from its own).
RandomState g_random;

}  // namespace

int initialiseKit() {
    using namespace detail;
    if (g_screen) return 0;
    filesInit();
    const bool headless = settings().headless;
    std::unique_ptr<Screen> screen = headless ? makeHeadlessScreen() : makeWindowScreen();
    if (!screen || !screen->open()) return -1;
    g_screen = screen.release();
    renderInit(g_screen->renderer());
    textInit();  // without fonts the text draws nothing; the game still runs
    soundInit(!headless);
    inputInit(!headless);
    return 0;
}

void shutdownKit() {
    using namespace detail;
    if (!g_screen) return;
    inputShutdown();
    soundShutdown();
    textShutdown();
    renderShutdown();
    g_screen->close();
    delete g_screen;
    g_screen = nullptr;
}

int processMessages() { return detail::g_screen ? detail::g_screen->processMessages() : 0; }

void flipScreen() {
    if (detail::g_screen) detail::g_screen->flip();
}

void setScreenMode(int width, int height, int colourBits, int refreshRate) {
    auto& s = detail::settings();
    s.width = width;
    s.height = height;
    s.colourBits = colourBits;
    s.refreshRate = refreshRate;
}

void setWindowed(int windowed) {
    detail::settings().windowed = windowed != 0;
    if (detail::g_screen) detail::g_screen->setWindowed(windowed != 0);
}

void setWindowScale(int scale) {
    detail::settings().windowScale = scale >= 1 && scale <= 3 ? scale : 0;
    if (detail::g_screen) detail::g_screen->setWindowScale(detail::settings().windowScale);
}

int largestWindowScale() { return detail::g_screen ? detail::g_screen->largestWindowScale() : 1; }

void setVerbose(int flag) { detail::settings().verbose = flag != 0; }

void setWindowTitle(const char* utf8Title) {
    detail::settings().title = utf8Title ? utf8Title : "";
    if (detail::g_screen) detail::g_screen->setTitle(detail::settings().title.c_str());
}

void setWindowIcon(int id) {
    detail::settings().iconId = id;
    if (detail::g_screen) detail::g_screen->setIcon(id);
}

void setGraphicsResetOnModeChange(int) {}  // handles always survive a mode change
void setRunWhenInactive(int) {}            // the loop never pauses when unfocused
void setLogOutput(int) {}
void setWaitForVSync(int flag) { detail::settings().waitVSync = flag != 0; }
void setUseArchives(int flag) { detail::settings().useArchives = flag != 0; }
void setArchiveExtension(const char* extension) {
    detail::settings().archiveExtension = extension ? extension : "";
}
void setArchiveKey(const char* key) { detail::settings().archiveKey = key ? key : ""; }

void setDefaultFontSize(int size) { detail::settings().fontSize = size == -1 ? 16 : size; }
void setDefaultFontThickness(int thickness) {
    detail::settings().fontThickness = thickness == -1 ? 6 : thickness;
}
void setDefaultFontType(int type) { detail::settings().fontType = type == -1 ? 0 : type; }

int nowMs() {
    if (detail::g_screen) return detail::g_screen->nowMs();
    if (detail::settings().headless) return detail::headlessClockMs();
    return int(SDL_GetTicks() & 0x7FFFFFFF);
}

void RandomState::seed(int seed) {
    generator.seed(static_cast<std::uint32_t>(seed));
    draws = 0;
}

int RandomState::upTo(int max) {
    ++draws;
    return static_cast<int>((std::uint64_t(generator()) * (std::uint64_t(std::int64_t(max)) + 1)) >> 32);
}

void seedRandom(int seed) { g_random.seed(seed); }

std::uint32_t randomDrawsSinceSeed() { return g_random.draws; }

int randomUpTo(int max) { return g_random.upTo(max); }

RandomState saveRandom() { return g_random; }

void restoreRandom(const RandomState& state) { g_random = state; }

void messageBox(const char* caption, const char* text) { detail::showMessageBox(caption, text); }

}  // namespace kit

// GCC says it builds with AddressSanitizer by a macro, clang by a feature test.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
#define __SANITIZE_ADDRESS__ 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// System libraries the kit starts keep a few bytes for the life of the process whatever the caller
// does: fontconfig's parsed configuration, D-Bus and the GL driver that SDL's video loads. The leak
// checker is told to ignore leaks from inside those libraries only.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libGLX\nleak:libGL.so\nleak:libEGL\n"
           "leak:_dri.so\nleak:libLLVM\nleak:libX11.so\n";
}
#endif
