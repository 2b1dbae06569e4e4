// The headless backend: the composed frame kept in memory, a virtual clock of 1000/60 ms per
// frame, scripted input, captured frames and recorded message boxes.
#include <png.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/detail.h"
#include "platform/headless.h"
#include "platform/render/composed_screen.h"

namespace kit::detail {
namespace {

// Drives a run without a window through one process-wide state shared by the screen object and the
// free control functions, so controls can be set before a screen exists and results read after it
// is gone. Each processMessages call counts a frame and may latch the close request. Each flip
// stores the composed picture, mixes the audio and moves the clock on before the present hook
// runs. Time depends on flips and explicit advances, not on how fast the host runs.
constexpr int kWidth = 640, kHeight = 480;

// Everything the headless controls set; it outlives each initialiseKit..shutdownKit run.
struct HeadlessState {
    int clockStart = 0;
    std::int64_t clockExtra = 0;
    // Counts flips and drives the clock, while frames counts processMessages calls and is the
    // number handed to both frame hooks.
    std::int64_t flips = 0;
    int frames = 0;
    bool closed = false;
    bool directDrawing = true;
    int desktopW = 640, desktopH = 480;  // the virtual desktop a window would have to fit
    std::function<bool(int)> frameHook;
    std::function<void(int)> presentHook;
    std::function<void(const float*, int)> audioHook;
    std::vector<std::uint32_t> frame;
    std::vector<std::string> messageBoxes;
};

HeadlessState& state() {
    static HeadlessState s;
    return s;
}

// The offscreen screen: the composed frame is kept as the presented frame for shots and tests.
class HeadlessScreen final : public ComposedScreen {
public:
    ~HeadlessScreen() override { close(); }

    bool open() override {
        if (SDL_Init(0) != 0) return false;
        // Set before openComposer so that close() on the failure path also undoes SDL_Init.
        started_ = true;
        if (!openComposer()) {
            close();
            return false;
        }
        // Only the per-run values are reset, and only once opening has succeeded. Hooks,
        // clockStart, desktop size and recorded message boxes carry over.
        HeadlessState& s = state();
        s.clockExtra = 0;
        s.flips = 0;
        s.frames = 0;
        s.closed = false;
        s.frame.clear();
        return true;
    }

    // Can run more than once, as the destructor calls it again; started_ keeps SDL_Quit to one
    // call per successful SDL_Init. The last frame stays in the shared state and can still be
    // saved.
    void close() override {
        closeComposer();
        if (started_) SDL_Quit();
        started_ = false;
    }

    int processMessages() override {
        HeadlessState& s = state();
        // Counted before the hook, so the first call after open passes 1. Once the hook returns
        // true, closed stays set until the next open.
        ++s.frames;
        if (s.frameHook && s.frameHook(s.frames)) s.closed = true;
        return s.closed ? 1 : 0;
    }

    void flip() override {
        HeadlessState& s = state();
        finishFrame(s.frame);
        const float* mixed = nullptr;
        // Mixing happens even with no audio hook set, so installing one does not change how often
        // the mixer is called.
        const int mixedFrames = mixOneFrameHeadless(&mixed);
        if (s.audioHook && mixedFrames > 0) s.audioHook(mixed, mixedFrames);
        // Incremented before the present hook, which therefore sees the new frame and the advanced
        // clock.
        ++s.flips;
        if (s.presentHook) s.presentHook(s.frames);
    }

    int nowMs() override { return headlessClockMs(); }

    void showMessageBox(const char* caption, const char* text) override {
        recordHeadlessMessageBox(caption, text);
    }

    int largestWindowScale() override { return largestScaleThatFits(state().desktopW, state().desktopH); }

private:
    bool directDrawing() const override { return state().directDrawing; }

    bool started_ = false;
};

}  // namespace

std::unique_ptr<Screen> makeHeadlessScreen() { return std::make_unique<HeadlessScreen>(); }

int headlessClockMs() {
    const HeadlessState& s = state();
    // Multiplying the total before dividing keeps rounding from piling up: 1, 2 and 3 flips give
    // 16, 33 and 50 ms, and 60 give exactly 1000.
    const std::int64_t ms = s.clockStart + s.clockExtra + s.flips * 1000 / 60;
    // Keeps the low 31 bits, so the clock wraps from 2147483647 to 0 and is never negative.
    return int(ms & 0x7FFFFFFF);
}

void recordHeadlessMessageBox(const char* caption, const char* text) {
    state().messageBoxes.push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
}

}  // namespace kit::detail

namespace kit::headless {

using detail::state;

void enable() { detail::settings().headless = true; }
bool enabled() { return detail::settings().headless; }

void setClockStart(int ms) { state().clockStart = ms; }
// Adds up over calls, but open() zeroes the sum, so an offset meant to hold from the start of a
// run belongs in setClockStart.
void advanceClock(int ms) { state().clockExtra += ms; }

void setFrameHook(std::function<bool(int frame)> hook) { state().frameHook = std::move(hook); }
int frameNumber() { return state().frames; }

void setKey(int keyCode, bool down) { detail::inputSetKey(keyCode, down); }
void setPad(int pad, int bits) { detail::inputSetPad(pad, bits); }
void setPadCount(int count) { detail::inputSetPadCount(count); }
void setPadName(int pad, const char* name) { detail::inputSetPadName(pad, name); }
void typeText(const char* text) { detail::inputTypeText(text); }

void setDirectDrawing(bool enabled) { state().directDrawing = enabled; }

void setDesktopSize(int width, int height) {
    state().desktopW = width;
    state().desktopH = height;
}

bool savePresentedFrame(const std::string& pngPath) {
    const auto& frame = state().frame;
    // Fails until the first flip of a run, because open() empties the frame.
    if (frame.size() != std::size_t(detail::kWidth) * detail::kHeight) return false;
    std::vector<unsigned char> rgb(std::size_t(detail::kWidth) * detail::kHeight * 3);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        // Pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x00FF8040
        // becomes 255, 128, 64. The top byte is dropped.
        rgb[i * 3] = (frame[i] >> 16) & 0xFF;
        rgb[i * 3 + 1] = (frame[i] >> 8) & 0xFF;
        rgb[i * 3 + 2] = frame[i] & 0xFF;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = detail::kWidth;
    image.height = detail::kHeight;
    image.format = PNG_FORMAT_RGB;
    // Written under a temporary name and renamed when complete, so a half-written picture never
    // appears at pngPath.
    const std::string temp = pngPath + ".part";
    const int stride = detail::kWidth * 3;
    if (!png_image_write_to_file(&image, temp.c_str(), 0, rgb.data(), stride, nullptr)) {
        std::remove(temp.c_str());
        return false;
    }
    return std::rename(temp.c_str(), pngPath.c_str()) == 0;
}

// Refers to the live buffer, which the next flip or open() changes; copy it to compare frames.
const std::vector<std::uint32_t>& presentedFrame() { return state().frame; }

void setPresentHook(std::function<void(int frame)> hook) { state().presentHook = std::move(hook); }

void setAudioHook(std::function<void(const float* stereo, int frames)> hook) {
    state().audioHook = std::move(hook);
}

const std::vector<std::string>& messageBoxes() { return state().messageBoxes; }

std::vector<std::string> missingFiles() { return detail::missingFiles(); }

LiveHandles liveHandles() {
    return {detail::liveImageCount(), detail::liveSoundCount(), detail::liveFontCount()};
}

std::vector<PlayingSound> playingSounds() {
    std::vector<PlayingSound> out;
    for (const detail::PlayingSound& p : detail::playingSounds()) out.push_back({p.file, p.looped});
    return out;
}

}  // namespace kit::headless
