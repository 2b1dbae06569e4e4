// The window backend's presentation: letterbox placement, the 60 Hz limiter's deadlines and,
// when a display is available (e.g. under Xvfb), a real window that never runs faster than 60 fps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/detail.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "platform/render/screen.h"
#include "platform/sdl/display_probe.h"
#include "platform/sdl/frame_limiter.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/surface_present.h"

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

// A window multiple fits when the desktop has room for it and for the window's decorations.
TEST(WindowMultiple, TheLargestThatFitsWithRoomForDecorations) {
    struct Case {
        int w, h, largest;
    };
    const Case cases[] = {
        {640, 480, 1},   {1280, 1024, 1},  // exactly 2x wide leaves no room for the borders
        {1312, 1024, 2}, {1920, 1080, 2}, {1951, 1504, 2},
        {1952, 1504, 3}, {3840, 2160, 3}, {320, 200, 1},  // never below 1x, never above 3x
    };
    for (const Case& c : cases)
        EXPECT_EQ(kit::detail::largestScaleThatFits(c.w, c.h), c.largest) << c.w << "x" << c.h;
}

// Frames go into the window's own surface unless a GPU would present them: a named renderer is
// always tried; a render node on a display that offers no direct rendering does not count.
TEST(PresentPath, TheWindowSurfaceWhereNoGraphicsProcessorPresents) {
    using kit::detail::DirectRendering;
    using kit::detail::PresentPath;
    struct Case {
        bool named, node;
        DirectRendering direct;
        PresentPath path;
    };
    const Case cases[] = {
        {false, false, DirectRendering::Unknown, PresentPath::WindowSurface},
        {false, true, DirectRendering::Absent, PresentPath::WindowSurface},  // Xvfb, a VNC server
        {false, true, DirectRendering::Offered, PresentPath::Renderer},
        {false, true, DirectRendering::Unknown, PresentPath::Renderer},  // Wayland
        {true, false, DirectRendering::Unknown, PresentPath::Renderer},
    };
    for (const Case& c : cases) {
        const auto choice = kit::detail::choosePresentPath({c.named, c.node, c.direct});
        EXPECT_EQ(choice.path, c.path) << c.named << c.node << int(c.direct);
        EXPECT_NE(choice.reason, nullptr);
    }
    // A render node is a renderD* entry of the folder; card* and a missing folder are none.
    const std::string folder = ::testing::TempDir() + "runepo-dri";
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(kit::detail::hasRenderNode(folder.c_str()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/card0").put('\n');
    EXPECT_FALSE(kit::detail::hasRenderNode(folder.c_str()));
    std::ofstream(folder + "/renderD128").put('\n');
    EXPECT_TRUE(kit::detail::hasRenderNode(folder.c_str()));
    std::filesystem::remove_all(folder);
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

// The window's own surface takes the frame pixel for pixel at whole multiples, wherever the
// letterbox puts it, and leaves the bands around it alone.
TEST(SurfacePresenter, WholeMultiplesArePixelForPixelInsideTheirPlace) {
    std::vector<std::uint32_t> frame(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            frame[y * 640 + x] = 0xFF000000u | ((x * 2654435761u) ^ (y * 40503u)) >> 8;
    struct Case {
        int w, h;
    };
    // Rows whose start is aligned and rows whose start is not, at 1x, 2x and 3x.
    for (const Case c : {Case{640, 480}, Case{700, 500}, Case{1280, 960}, Case{1300, 1000}, Case{1920, 1440},
                         Case{1930, 1460}}) {
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_RGB888);
        ASSERT_NE(out, nullptr);
        SDL_FillRect(out, nullptr, 0x123456);
        bool whole = false;
        const SDL_Rect dst = letterbox(c.w, c.h, &whole);
        kit::detail::SurfacePresenter presenter;
        ASSERT_TRUE(presenter.present(frame.data(), out, dst, whole));
        const int n = dst.w / 640;
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const auto got = static_cast<const std::uint32_t*>(out->pixels)[y * out->pitch / 4 + x] &
                                 0xFFFFFF;
                const bool inside = x >= dst.x && x < dst.x + dst.w && y >= dst.y && y < dst.y + dst.h;
                const std::uint32_t want = inside ? frame[(y - dst.y) / n * 640 + (x - dst.x) / n] & 0xFFFFFF
                                                  : 0x123456;
                wrong += got != want;
            }
        EXPECT_EQ(wrong, 0) << c.w << "x" << c.h;
        SDL_FreeSurface(out);
    }
}

// Below 1x the picture is smoothed, and a display with another pixel format gets the colours
// converted; both keep the picture's colours and where they are.
TEST(SurfacePresenter, SmallerWindowsAndOtherFormatsKeepTheColours) {
    std::vector<std::uint32_t> frame(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) frame[y * 640 + x] = x < 320 ? 0xFFFF0000u : 0xFF0000FFu;
    struct Case {
        Uint32 format;
        int w, h;
        std::uint32_t red, blue;  // as the format stores them
    };
    const Case cases[] = {
        {SDL_PIXELFORMAT_RGB888, 320, 240, 0xFF0000, 0x0000FF},    // smoothed down to half
        {SDL_PIXELFORMAT_RGB565, 640, 480, 0xF800, 0x001F},        // converted at 1x
        {SDL_PIXELFORMAT_RGB565, 1280, 960, 0xF800, 0x001F},       // converted at 2x
        {SDL_PIXELFORMAT_ABGR8888, 400, 300, 0x0000FF, 0xFF0000},  // other order, smaller
    };
    for (const Case& c : cases) {
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 0, c.format);
        ASSERT_NE(out, nullptr);
        bool whole = false;
        const SDL_Rect dst = letterbox(c.w, c.h, &whole);
        kit::detail::SurfacePresenter presenter;
        ASSERT_TRUE(presenter.present(frame.data(), out, dst, whole)) << SDL_GetError();
        const auto pixel = [&](int x, int y) {
            const auto* row = static_cast<const std::uint8_t*>(out->pixels) + y * out->pitch;
            if (out->format->BytesPerPixel == 2)
                return std::uint32_t(reinterpret_cast<const std::uint16_t*>(row)[x]);
            return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
        };
        const int y = dst.y + dst.h / 2;
        EXPECT_EQ(pixel(dst.x + dst.w / 8, y), c.red) << SDL_GetPixelFormatName(c.format) << " " << c.w;
        EXPECT_EQ(pixel(dst.x + dst.w * 7 / 8, y), c.blue) << SDL_GetPixelFormatName(c.format) << " " << c.w;
        SDL_FreeSurface(out);
    }
}

// A real window: only where a display exists (the CI runs this file under Xvfb).
// Warming a surface's pages, at once or on its own thread, leaves every byte as it was, from an
// address inside a page to one inside the last.
TEST(PageWarmer, TheSurfaceKeepsEveryByte) {
    std::vector<std::uint8_t> memory(5 * 4096 + 123);
    for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = std::uint8_t(i * 7 + 3);
    const std::vector<std::uint8_t> before = memory;
    kit::detail::PageWarmer::warm(memory.data() + 17, memory.size() - 40);
    EXPECT_EQ(memory, before);
    kit::detail::PageWarmer warmer;
    warmer.start(memory.data() + 4000, memory.size() - 4000);
    warmer.wait();
    EXPECT_EQ(memory, before);
}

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
