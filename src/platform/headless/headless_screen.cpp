// The headless backend: SDL's software renderer on an offscreen surface, a virtual clock of
// 1000/60 ms per frame, scripted input, captured frames and recorded message boxes.
#include <png.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/detail.h"
#include "platform/headless.h"
#include "platform/headless/direct_blitter.h"
#include "platform/render/screen.h"

namespace kit::detail {
namespace {

constexpr int kWidth = 640, kHeight = 480;

// Everything the headless controls set; it outlives each initialiseKit..shutdownKit run.
struct HeadlessState {
    int clockStart = 0;
    std::int64_t clockExtra = 0;
    std::int64_t flips = 0;
    int frames = 0;
    bool closed = false;
    bool directDrawing = true;
    std::function<bool(int)> frameHook;
    std::function<void(int)> presentHook;
    std::vector<std::uint32_t> frame;
    std::vector<std::string> messageBoxes;
};

HeadlessState& state() {
    static HeadlessState s;
    return s;
}

// The offscreen screen. Pictures and text are drawn straight into the surface by the direct
// blitter (unless switched off), boxes by SDL's software renderer. The surface's pixels are one of
// two buffers: a flip hands the finished one over as the presented frame and draws on in the other.
class HeadlessScreen final : public Screen {
public:
    ~HeadlessScreen() override { close(); }

    bool open() override {
        if (SDL_Init(0) != 0) return false;
        started_ = true;
        back_.assign(std::size_t(kWidth) * kHeight, 0xFF000000u);
        surface_ = SDL_CreateRGBSurfaceWithFormatFrom(back_.data(), kWidth, kHeight, 32, kWidth * 4,
                                                      SDL_PIXELFORMAT_ARGB8888);
        if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!renderer_) {
            close();
            return false;
        }
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        blitter_.setTarget(surface_);
        HeadlessState& s = state();
        s.clockExtra = 0;
        s.flips = 0;
        s.frames = 0;
        s.closed = false;
        s.frame.clear();
        return true;
    }

    void close() override {
        blitter_.setTarget(nullptr);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
        renderer_ = nullptr;
        surface_ = nullptr;
        if (started_) SDL_Quit();
        started_ = false;
    }

    SDL_Renderer* renderer() override { return renderer_; }

    int processMessages() override {
        HeadlessState& s = state();
        ++s.frames;
        if (s.frameHook && s.frameHook(s.frames)) s.closed = true;
        return s.closed ? 1 : 0;
    }

    void flip() override {
        HeadlessState& s = state();
        SDL_RenderFlush(renderer_);
        // Nothing drawn since the last flip: the presented frame stays as it is.
        const bool same = blitter_.target() && blitter_.showsFrameUntouched() && !alphaDirty_;
        if (!same) present(s);
        mixOneFrameHeadless();
        ++s.flips;
        if (s.presentHook) s.presentHook(s.frames);
    }

    // The finished back buffer becomes the presented frame, opaque as shown (the renderer's texture
    // copies may leave translucent alpha; nothing else does). Drawing goes on in the other buffer,
    // which takes the frame's pixels row by row as it is drawn into.
    void present(HeadlessState& s) {
        if (blitter_.target()) blitter_.settle();
        if (alphaDirty_)
            for (std::uint32_t& p : back_) p |= 0xFF000000u;
        alphaDirty_ = false;
        s.frame.swap(back_);
        back_.resize(s.frame.size());
        surface_->pixels = back_.data();
        if (blitter_.target())
            blitter_.showLater(s.frame.data());
        else
            back_ = s.frame;
    }

    int nowMs() override { return headlessClockMs(); }

    void showMessageBox(const char* caption, const char* text) override {
        recordHeadlessMessageBox(caption, text);
    }

    std::unique_ptr<ScreenPicture> keepPicture(const DecodedImage& picture) override {
        return blitter_.keep(picture);
    }

    bool drawPicture(const ScreenPicture& picture, const SDL_Rect& rect, int x, int y, bool transparent,
                     std::uint32_t tint) override {
        if (!blitter_.target() || !state().directDrawing) return false;
        SDL_RenderFlush(renderer_);  // what was queued before lies underneath
        blitter_.draw(static_cast<const DirectBlitter::Picture&>(picture), rect, x, y, transparent, tint);
        return true;
    }

    bool clearDirect(const Rect* area) override {
        if (!blitter_.target() || !state().directDrawing) return false;
        SDL_RenderFlush(renderer_);
        blitter_.clear(area);
        return true;
    }

    void settleDirect(bool copy) override {
        if (blitter_.target()) blitter_.settle();
        alphaDirty_ |= copy;
    }

private:
    DirectBlitter blitter_;
    std::vector<std::uint32_t> back_;  // the back buffer's pixels (the surface's, not SDL's own)
    bool alphaDirty_ = false;          // some back buffer alpha may not be 255
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool started_ = false;
};

}  // namespace

std::unique_ptr<Screen> makeHeadlessScreen() { return std::make_unique<HeadlessScreen>(); }

int headlessClockMs() {
    const HeadlessState& s = state();
    const std::int64_t ms = s.clockStart + s.clockExtra + s.flips * 1000 / 60;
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
void advanceClock(int ms) { state().clockExtra += ms; }

void setFrameHook(std::function<bool(int frame)> hook) { state().frameHook = std::move(hook); }
int frameNumber() { return state().frames; }

void setKey(int keyCode, bool down) { detail::inputSetKey(keyCode, down); }
void setPad(int pad, int bits) { detail::inputSetPad(pad, bits); }
void setPadCount(int count) { detail::inputSetPadCount(count); }

void setDirectDrawing(bool enabled) { state().directDrawing = enabled; }

bool savePresentedFrame(const std::string& pngPath) {
    const auto& frame = state().frame;
    if (frame.size() != std::size_t(detail::kWidth) * detail::kHeight) return false;
    std::vector<unsigned char> rgb(std::size_t(detail::kWidth) * detail::kHeight * 3);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        rgb[i * 3] = (frame[i] >> 16) & 0xFF;
        rgb[i * 3 + 1] = (frame[i] >> 8) & 0xFF;
        rgb[i * 3 + 2] = frame[i] & 0xFF;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = detail::kWidth;
    image.height = detail::kHeight;
    image.format = PNG_FORMAT_RGB;
    const std::string temp = pngPath + ".part";
    const int stride = detail::kWidth * 3;
    if (!png_image_write_to_file(&image, temp.c_str(), 0, rgb.data(), stride, nullptr)) {
        std::remove(temp.c_str());
        return false;
    }
    return std::rename(temp.c_str(), pngPath.c_str()) == 0;
}

const std::vector<std::uint32_t>& presentedFrame() { return state().frame; }

void setPresentHook(std::function<void(int frame)> hook) { state().presentHook = std::move(hook); }

const std::vector<std::string>& messageBoxes() { return state().messageBoxes; }

std::vector<std::string> missingFiles() { return detail::missingFiles(); }

LiveHandles liveHandles() {
    return {detail::liveImageCount(), detail::liveSoundCount(), detail::liveFontCount()};
}

}  // namespace kit::headless
