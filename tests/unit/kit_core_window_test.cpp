// The window backend's presentation: letterbox placement, the 60 Hz limiter's deadlines and,
// when a display is available (e.g. under Xvfb), a real window that never runs faster than 60 fps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/detail.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "platform/sdl/frame_limiter.h"
#include "platform/sdl/letterbox.h"

#if defined(__SANITIZE_ADDRESS__)
// SDL's video drivers keep a few allocations past SDL_Quit (D-Bus, the GL driver it unloads), so
// leak checking is off for this program; the headless tests check the kit's own code for leaks.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
#endif

namespace {

using kit::detail::FrameDeadlines;
using kit::detail::letterbox;

TEST(Letterbox, WholeMultiplesWhenTheyFitOtherwiseAFractionalFit) {
    struct Case {
        int w, h;
        SDL_Rect expected;
        bool whole;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}, true},       {1280, 960, {0, 0, 1280, 960}, true},
        {1920, 1080, {320, 60, 1280, 960}, true},  // 2x, black bars all round
        {2560, 1440, {320, 0, 1920, 1440}, true},  // 3x
        {1279, 959, {319, 239, 640, 480}, true},   // just under 2x stays at 1x
        {320, 480, {0, 120, 320, 240}, false},     // narrower than 1x: fit the width
        {600, 200, {167, 0, 266, 200}, false},     // lower than 1x: fit the height
    };
    for (const auto& c : cases) {
        bool whole = !c.whole;
        const SDL_Rect r = letterbox(c.w, c.h, &whole);
        const SDL_Rect& e = c.expected;
        EXPECT_EQ(r.x, e.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, e.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, e.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, e.h) << c.w << "x" << c.h;
        EXPECT_EQ(whole, c.whole) << c.w << "x" << c.h;
    }
}

TEST(FrameDeadlines, ExactSixtiethsFromTheFirstFrame) {
    FrameDeadlines d(6000);  // 100 counts per frame
    EXPECT_EQ(d.next(1000), 1100u);
    EXPECT_EQ(d.next(1100), 1200u);
    EXPECT_EQ(d.next(1150), 1300u);  // an early frame waits for its own deadline
    EXPECT_EQ(d.next(1450), 1400u);  // a late one is not waited for ...
    EXPECT_EQ(d.next(1460), 1500u);  // ... and the next catches up on the old grid

    FrameDeadlines odd(1000);  // 16.67 counts per frame: deadlines never drift
    Uint64 last = 0;
    for (int i = 0; i < 60; ++i) last = odd.next(0);
    EXPECT_EQ(last, 1000u);
}

TEST(FrameDeadlines, MoreThanThreeFramesBehindStartsAgainFromNow) {
    FrameDeadlines d(6000);
    d.next(0);                       // deadline 100
    EXPECT_EQ(d.next(450), 200u);    // 250 behind: still catching up
    EXPECT_EQ(d.next(1000), 1000u);  // 700 behind: resynchronised, no wait
    EXPECT_EQ(d.next(1000), 1100u);
    d.restart();
    EXPECT_EQ(d.next(5000), 5100u);
}

// A real window: only where a display exists (the CI runs this file under Xvfb).
TEST(WindowBackend, OpensDrawsAndHoldsSixtyFramesPerSecond) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    kit::detail::settings().headless = false;
    kit::setWindowTitle("ルネポ test");
    ASSERT_EQ(kit::initialiseKit(), 0);
    EXPECT_EQ(kit::processMessages(), 0);
    kit::drawBox(0, 0, 100, 100, 0xFF0000, 1);
    kit::flipScreen();

    // The loop must never run faster than 60 fps; only a lower bound is meaningful here.
    const Uint64 start = SDL_GetPerformanceCounter();
    for (int i = 0; i < 60; ++i) {
        kit::processMessages();
        kit::clearScreen(nullptr);
        kit::drawBox(i, 0, i + 10, 10, 0x00FF00, 1);
        kit::flipScreen();
    }
    const double seconds = double(SDL_GetPerformanceCounter() - start) /
                           double(SDL_GetPerformanceFrequency());
    EXPECT_GE(seconds, 58.0 / 60.0);
    std::printf("60 frames in %.3f s\n", seconds);

    // Switching to full screen and back keeps the renderer and so every handle.
    SDL_Renderer* before = kit::detail::renderer();
    kit::setWindowed(0);
    kit::flipScreen();
    kit::setWindowed(1);
    kit::flipScreen();
    EXPECT_EQ(kit::detail::renderer(), before);
    kit::setWindowIcon(3);  // no such file: no icon, no failure
    kit::shutdownKit();
    EXPECT_EQ(kit::detail::renderer(), nullptr);
}

TEST(WindowBackend, WithoutADisplayStartUpFailsAndCanBeRetriedHeadless) {
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "a display exists";
    kit::detail::settings().headless = false;
    EXPECT_EQ(kit::initialiseKit(), -1);
    EXPECT_EQ(kit::detail::renderer(), nullptr);
    kit::shutdownKit();  // harmless after a failed start
    kit::headless::enable();
    ASSERT_EQ(kit::initialiseKit(), 0);
    kit::shutdownKit();
}

}  // namespace
