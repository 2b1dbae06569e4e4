// The seam between the kit core and its two backends: the window and the headless screen.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

namespace kit {
struct Rect;
}

namespace kit::detail {

struct DecodedImage;

// A screen's own copy of a picture, for screens that draw pictures themselves; the image module
// only holds it.
class ScreenPicture {
public:
    virtual ~ScreenPicture() = default;
    // The picture's pixels as loaded (ARGB, rows of `width`), from which a texture can be made
    // should the renderer ever have to draw it; null when the copy does not hold them.
    virtual const std::uint32_t* loadedPixels(int& /*width*/, int& /*height*/) const { return nullptr; }
};

// A place the back buffer is presented to. Owns SDL's start-up, the renderer and (for the
// window backend) the window; the kit core talks to exactly one while the kit is running.
class Screen {
public:
    virtual ~Screen() = default;
    // Starts SDL and creates the renderer; false when that is impossible.
    virtual bool open() = 0;
    // Destroys the renderer and window and quits SDL; the render module is shut down before.
    virtual void close() = 0;
    virtual SDL_Renderer* renderer() = 0;
    // Once per frame; non-zero once the window has been closed.
    virtual int processMessages() = 0;
    // Shows the finished back buffer and paces the loop.
    virtual void flip() = 0;
    virtual int nowMs() = 0;
    virtual void showMessageBox(const char* caption, const char* text) = 0;
    virtual void setWindowed(bool) {}
    virtual void setWindowScale(int) {}
    // The largest multiple of the back buffer a window fits on the desktop, 1..3.
    virtual int largestWindowScale() = 0;
    virtual void setTitle(const char*) {}
    virtual void setIcon(int) {}

    // Drawing without the renderer. A screen that can write pictures straight into its back
    // buffer keeps a copy of each picture loaded while it is open; the others keep nothing.
    virtual std::unique_ptr<ScreenPicture> keepPicture(const DecodedImage&) { return nullptr; }
    // Draws `rect` of a kept picture with its top-left at (x, y) under the draw state, its channels
    // first scaled by `tint` (0xRRGGBB) as a texture's colour modulation scales them, over what
    // the renderer has drawn so far; false when the draw has to go through the renderer.
    virtual bool drawPicture(const ScreenPicture&, const SDL_Rect&, int, int, bool, std::uint32_t) {
        return false;
    }
    // Clears `area` (everything when null) to opaque black in the back buffer itself; false when
    // the renderer has to.
    virtual bool clearDirect(const Rect*) { return false; }
    // Writes into the back buffer whatever direct drawing has left pending; the render module
    // calls it before the renderer draws, with `copy` when it copies a texture there.
    virtual void settleDirect(bool /*copy*/) {}
};

// The largest whole multiple of 640 x 480, 1 to 3, that a window fits into a desktop area of
// `usableW` x `usableH` with room for its title bar and borders.
constexpr int largestScaleThatFits(int usableW, int usableH) {
    constexpr int kWidth = 640, kHeight = 480, kBorders = 32, kTitleBar = 64;
    const int across = (usableW - kBorders) / kWidth, down = (usableH - kTitleBar) / kHeight;
    const int scale = across < down ? across : down;
    return scale < 1 ? 1 : scale > 3 ? 3 : scale;
}

// The screen the kit runs on; null outside initialiseKit..shutdownKit.
Screen* currentScreen();

std::unique_ptr<Screen> makeWindowScreen();
std::unique_ptr<Screen> makeHeadlessScreen();

// Headless services the kit core needs while no headless screen is open.
int headlessClockMs();
void recordHeadlessMessageBox(const char* caption, const char* text);

}  // namespace kit::detail
