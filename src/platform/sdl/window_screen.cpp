// The window backend: each frame is composed in memory as the headless backend composes it, then
// shown with its aspect kept, paced to 60 frames per second: uploaded into one streaming texture
// and scaled by the graphics driver, or, where no graphics processor would draw it, written
// straight into the window's own pixels without any graphics driver loaded.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/detail.h"
#include "platform/render/composed_screen.h"
#include "platform/render/images.h"
#include "platform/sdl/display_probe.h"
#include "platform/sdl/frame_limiter.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/surface_present.h"

namespace kit::detail {
namespace {

// A display this close to 60 Hz is paced by vsync alone.
bool nearSixtyHertz(int hz) { return hz * 2 >= 117 && hz * 2 <= 123; }

// The window and its renderer only present: pictures, fonts and the back buffer live in memory
// with the composer, so neither a switch to full screen nor a lost graphics device touches them.
class WindowScreen final : public ComposedScreen {
public:
    ~WindowScreen() override { close(); }

    bool open() override {
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        // The window's own surface is its shared-memory framebuffer, not a GL texture SDL would
        // make of it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return noWindow();
        started_ = true;
        if (!realDisplay()) return fail(), noWindow();
        const Settings& s = settings();
        // Made hidden: full screen, or what stands in for it, is settled before the window shows.
        measureDesktop();
        const int scale = chosenScale();
        window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kWidth * scale, kHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!window_) return fail(), noWindow();
        SDL_SetWindowMinimumSize(window_, kWidth / 2, kHeight / 2);
        if (s.iconId >= 0) setIcon(s.iconId);

        PresentChoice choice = choosePresentPath(displayFacts());
        const bool vsync = s.waitVSync && nearSixtyHertz(displayRate());
        const Uint32 vsyncFlag = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
        if (choice.path == PresentPath::Renderer) {
            presenter_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsyncFlag);
            const bool made = presenter_ != nullptr;
            if (!made || rastersOnProcessor(presenter_) || !makeStream()) {
                dropPresenter();
                choice = {PresentPath::WindowSurface, made ? "the GL driver rasterises on the processor"
                                                           : "no accelerated renderer could be made"};
            }
        }
        // The window's own surface; where the system has none, a renderer after all.
        if (!presenter_ && !SDL_GetWindowSurface(window_)) {
            presenter_ = SDL_CreateRenderer(window_, -1, vsyncFlag);
            if (!presenter_ || !makeStream()) return fail();
            choice = {PresentPath::Renderer, "the window has no surface of its own"};
        }
        if (!openComposer()) return fail();
        if (s.verbose)
            std::fprintf(stderr, "runepo: frames go %s: %s\n",
                         presenter_ ? "through SDL's renderer" : "into the window's own surface",
                         choice.reason);
        SDL_RendererInfo info;
        vsync_ = presenter_ && SDL_GetRendererInfo(presenter_, &info) == 0 &&
                 (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        if (!s.windowed) enterFullScreen();
        SDL_ShowCursor(s.windowed ? SDL_ENABLE : SDL_DISABLE);
        SDL_ShowWindow(window_);
        if (!presenter_)
            if (SDL_Surface* out = SDL_GetWindowSurface(window_))
                pageWarmer_.start(out->pixels, std::size_t(out->pitch) * std::size_t(out->h));
        repaint_ = true;
        limiterForced_ = false;
        watchStart_ = 0;
        watchFrames_ = 0;
        limiter_.restart();
        return true;
    }

    void close() override {
        pageWarmer_.wait();
        closeComposer();
        dropPresenter();
        surfacePresenter_.reset();
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        shownFrame_ = nullptr;
        coveringDisplay_ = false;
        resizeOnLeaving_ = false;
        if (started_) SDL_Quit();
        started_ = false;
        quit_ = false;
    }

    int processMessages() override {
        pageWarmer_.wait();  // events may make SDL remake the window's surface
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
                case SDL_QUIT: quit_ = true; break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                case SDL_TEXTINPUT: inputHandleEvent(event); break;
                case SDL_WINDOWEVENT:
                    if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
                        choosePacing();
                        measureDesktop();
                    }
                    // The window's own surface is shown again after it was covered, and is new
                    // after a resize.
                    if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                        event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                        repaint_ = true;
                    inputHandleEvent(event);  // focus loss releases every key
                    break;
                case SDL_RENDER_TARGETS_RESET:
                case SDL_RENDER_DEVICE_RESET: remakeStream(); break;
                default:
                    // Joystick and game-controller events, including hot-plugging.
                    if (event.type >= SDL_JOYAXISMOTION && event.type < SDL_FINGERDOWN)
                        inputHandleEvent(event);
                    break;
            }
        }
        return quit_ ? 1 : 0;
    }

    void flip() override {
        bool changed = false;
        shownFrame_ = finishFrameInPlace(changed);
        if (presenter_)
            presentThroughTexture(changed);
        else
            presentThroughSurface(changed);
        pace();
    }

    // One upload of the composed frame (none when nothing changed) and one scaled copy.
    void presentThroughTexture(bool changed) {
        if ((changed || !streamFilled_) && stream_)
            streamFilled_ = SDL_UpdateTexture(stream_, nullptr, shownFrame_, kWidth * 4) == 0;
        int outW = kWidth, outH = kHeight;
        SDL_GetRendererOutputSize(presenter_, &outW, &outH);
        bool whole = true;
        const SDL_Rect dst = letterbox(outW, outH, &whole);
        // Only the bands beside a letterboxed picture need the black.
        if (!stream_ || dst.w != outW || dst.h != outH) {
            SDL_SetRenderDrawColor(presenter_, 0, 0, 0, 255);
            SDL_RenderClear(presenter_);
        }
        if (stream_) {
            // Whole multiples stay sharp; a fractional scale is smoothed instead of uneven.
            SDL_SetTextureScaleMode(stream_, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            SDL_RenderCopy(presenter_, stream_, nullptr, &dst);
        }
        SDL_RenderPresent(presenter_);
    }

    // The frame written into the window's pixels and sent to the display, only when it changed
    // or the window needs it again.
    void presentThroughSurface(bool changed) {
        pageWarmer_.wait();
        SDL_Surface* out = SDL_GetWindowSurface(window_);
        if (!out || !shownFrame_) return;
        if (out != shown_ || out->w != shownW_ || out->h != shownH_) {
            // A surface made since the window opened (a new size) is warmed here, at once.
            if (shown_) PageWarmer::warm(out->pixels, std::size_t(out->pitch) * std::size_t(out->h));
            repaint_ = true;
        }
        if (!changed && !repaint_) return;
        bool whole = true;
        const SDL_Rect dst = letterbox(out->w, out->h, &whole);
        if (repaint_ && (dst.w != out->w || dst.h != out->h))
            SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
        surfacePresenter_.present(shownFrame_, out, dst, whole);
        if (SDL_UpdateWindowSurface(window_) != 0) return;  // tried again next frame
        shown_ = out;
        shownW_ = out->w;
        shownH_ = out->h;
        repaint_ = false;
    }

    int nowMs() override { return int(SDL_GetTicks() & 0x7FFFFFFF); }

    void showMessageBox(const char* caption, const char* text) override {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption ? caption : "", text ? text : "",
                                 window_);
    }

    void setWindowed(bool windowed) override {
        pageWarmer_.wait();
        if (!window_) return;
        if (windowed)
            leaveFullScreen();
        else
            enterFullScreen();
        SDL_ShowCursor(windowed ? SDL_ENABLE : SDL_DISABLE);
        repaint_ = true;
        limiter_.restart();
    }

    // A window takes the new size at once, centred; full screen keeps it for when it ends.
    void setWindowScale(int) override {
        pageWarmer_.wait();
        if (!window_) return;
        if (coveringDisplay_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) {
            resizeOnLeaving_ = true;
            return;
        }
        takeChosenSize();
    }

    int largestWindowScale() override { return largest_; }

    void setTitle(const char* title) override {
        if (window_) SDL_SetWindowTitle(window_, title);
    }

    void setIcon(int id) override {
        if (!window_) return;
        const std::string path = "Material/CG/Icon_" + std::to_string(id) + ".png";
        if (SDL_Surface* icon = loadSurface(path.c_str())) {
            SDL_SetWindowIcon(window_, icon);
            SDL_FreeSurface(icon);
        }
    }

private:
    bool fail() {
        close();
        return false;
    }
    // Said on the error output, since without a window there is nowhere else to say it.
    static bool noWindow() {
        const char* why = SDL_GetError();
        std::fprintf(stderr, "runepo: no window could be opened (%s); is a desktop running?\n",
                     why && why[0] ? why : "no display");
        return false;
    }

    // A GL driver that rasterises on the processor (as in virtual machines, remote desktops and
    // Xvfb) spends several times the processor time of a plain copy into the window's own surface
    // on the one scaled copy a frame needs, and offers no real vsync to make up for it.
    static bool rastersOnProcessor(SDL_Renderer* renderer) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0)
            return false;
        using GetString = const unsigned char* (*)(unsigned);
        const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        constexpr unsigned kGlRenderer = 0x1F01;
        const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
        if (!name) return false;
        const char* text = reinterpret_cast<const char*>(name);
        for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
            if (SDL_strstr(text, cpu)) return true;
        return false;
    }

    // SDL falls back to an invisible video driver when there is no display; a game nobody can
    // see is a failure, unless that driver was asked for by name.
    static bool realDisplay() {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver) return false;
        const bool invisible = SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0;
        const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
        return !invisible || (wanted && SDL_strcasecmp(wanted, driver) == 0);
    }

    // Asks the desktop again, when the window opens or has moved to another display: the options
    // page reads the answer every frame.
    void measureDesktop() {
        SDL_Rect usable;
        const int display = window_ ? std::max(SDL_GetWindowDisplayIndex(window_), 0) : 0;
        largest_ = SDL_GetDisplayUsableBounds(display, &usable) == 0
                       ? largestScaleThatFits(usable.w, usable.h)
                       : 1;
    }

    // The multiple the window opens at or takes: the one chosen, unless it does not fit.
    int chosenScale() const {
        const int chosen = settings().windowScale;
        return chosen >= 1 && chosen <= largest_ ? chosen : largest_;
    }

    DisplayFacts displayFacts() const {
        DisplayFacts facts;
        const char* named = SDL_getenv("SDL_RENDER_DRIVER");
        facts.rendererNamed = named && *named;
        facts.renderNode = hasRenderNode("/dev/dri");
        if (facts.renderNode && !facts.rendererNamed) facts.direct = displayDirectRendering(window_);
        return facts;
    }

    // Desktop full screen where a window manager carries it out; otherwise a borderless window
    // over the whole display, so that the picture is letterboxed and not cropped.
    void enterFullScreen() {
        if (coveringDisplay_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) return;
        if (windowManagerDoesFullScreen(window_)) {
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds) != 0) return;
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        coveringDisplay_ = true;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
        SDL_RaiseWindow(window_);
    }

    // Back to the window as it was, or at the multiple chosen meanwhile.
    void leaveFullScreen() {
        if (coveringDisplay_) {
            coveringDisplay_ = false;
            SDL_SetWindowBordered(window_, SDL_TRUE);
            if (!resizeOnLeaving_) {
                SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
                SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
            }
        } else {
            SDL_SetWindowFullscreen(window_, 0);
        }
        if (resizeOnLeaving_) takeChosenSize();
        resizeOnLeaving_ = false;
    }

    void takeChosenSize() {
        const int scale = chosenScale();
        SDL_SetWindowSize(window_, kWidth * scale, kHeight * scale);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        repaint_ = true;
    }

    // Refresh rate of the display the window is on; 0 when unknown.
    int displayRate() const {
        SDL_DisplayMode mode;
        const int display = window_ ? std::max(SDL_GetWindowDisplayIndex(window_), 0) : 0;
        if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
        if (window_ && SDL_GetWindowDisplayMode(window_, &mode) == 0) return mode.refresh_rate;
        return 0;
    }

    // Re-decides between vsync and the limiter after the window moved to another display.
    void choosePacing() {
        const bool want = settings().waitVSync && nearSixtyHertz(displayRate());
        if (presenter_ && want != vsync_ && SDL_RenderSetVSync(presenter_, want ? 1 : 0) == 0) vsync_ = want;
        limiterForced_ = false;
        watchFrames_ = 0;
        limiter_.restart();
    }

    // The texture each composed frame is uploaded into; copied without blending. The frame is
    // opaque, so its bytes serve as the alpha-less format of X11 windows, which spares SDL's
    // software renderer a conversion: its copy to the window becomes a plain memory copy.
    bool makeStream() {
        stream_ = SDL_CreateTexture(presenter_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kWidth,
                                    kHeight);
        if (!stream_) return false;
        SDL_SetTextureBlendMode(stream_, SDL_BLENDMODE_NONE);
        streamFilled_ = false;
        return true;
    }

    // The texture was lost with the graphics device: a new one takes the presented frame again.
    void remakeStream() {
        if (!presenter_) return;
        if (stream_) SDL_DestroyTexture(stream_);
        stream_ = nullptr;
        makeStream();
    }

    void dropPresenter() {
        if (stream_) SDL_DestroyTexture(stream_);
        if (presenter_) SDL_DestroyRenderer(presenter_);
        stream_ = nullptr;
        presenter_ = nullptr;
    }

    // Vsync paces a 60 Hz display; otherwise the limiter holds the loop to 60 frames per
    // second. Under vsync two guards catch drivers that ignore it: presents never come back less
    // than 16 ms apart, and when 30 in a row average under 16.2 ms (a true 60 Hz vsync gives
    // 16.67) the limiter takes over for good.
    void pace() {
        // A minimised window may return presents at once; that says nothing about the driver.
        const Uint32 hiddenFlags = SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN;
        const bool hidden = (SDL_GetWindowFlags(window_) & hiddenFlags) != 0;
        if (!vsync_ || limiterForced_ || hidden) {
            if (hidden) watchFrames_ = 0;
            limiter_.wait();
            return;
        }
        const Uint64 frequency = FrameLimiter::kCountsPerSecond;
        if (watchFrames_ > 0) FrameLimiter::waitUntil(lastPresent_ + frequency * 16 / 1000);
        lastPresent_ = FrameLimiter::now();
        if (watchFrames_ == 0) watchStart_ = lastPresent_;
        if (++watchFrames_ <= 30) return;
        const Uint64 elapsed = lastPresent_ - watchStart_;
        watchFrames_ = 1;
        watchStart_ = lastPresent_;
        if (elapsed * 10000 < Uint64(30) * 162 * frequency) {
            limiterForced_ = true;
            limiter_.restart();
        }
    }

    SDL_Window* window_ = nullptr;
    // The window's renderer, or null when frames go into the window's own surface; the game draws
    // with the composer's.
    SDL_Renderer* presenter_ = nullptr;
    SDL_Texture* stream_ = nullptr;
    bool streamFilled_ = false;  // the texture holds the shown frame
    SurfacePresenter surfacePresenter_;
    PageWarmer pageWarmer_;               // the window's first surface, warmed while the game starts
    const SDL_Surface* shown_ = nullptr;  // the window surface the frame was last written into
    int shownW_ = 0, shownH_ = 0;
    bool repaint_ = true;  // the window surface needs the frame even if it did not change
    // The finished frame: the composer's back buffer, until drawing of the next frame begins.
    const std::uint32_t* shownFrame_ = nullptr;
    bool started_ = false;
    bool quit_ = false;
    bool coveringDisplay_ = false;  // full screen is a borderless window over the display
    bool resizeOnLeaving_ = false;  // a multiple was chosen while full screen
    SDL_Rect windowed_{};           // where the window was before it covered the display
    int largest_ = 1;               // the largest multiple that fits the desktop
    bool vsync_ = false;
    bool limiterForced_ = false;
    Uint64 watchStart_ = 0;
    Uint64 lastPresent_ = 0;
    int watchFrames_ = 0;
    FrameLimiter limiter_;
};

}  // namespace

std::unique_ptr<Screen> makeWindowScreen() { return std::make_unique<WindowScreen>(); }

}  // namespace kit::detail
