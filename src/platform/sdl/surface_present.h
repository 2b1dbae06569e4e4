// Presenting a composed frame through the window's own surface, for displays whose graphics run
// on the processor: the frame goes from the composer's buffer into the window's pixels in one
// pass, with no texture in between.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <thread>

namespace kit::detail {

class SurfacePresenter {
public:
    SurfacePresenter() = default;
    SurfacePresenter(const SurfacePresenter&) = delete;
    SurfacePresenter& operator=(const SurfacePresenter&) = delete;
    ~SurfacePresenter();

    // Writes `frame` (640 x 480 opaque ARGB, packed rows) into `dst` of `out`: a whole multiple
    // pixel for pixel, a smaller size smoothed. Pixels outside `dst` are left as they are. False
    // when SDL could not write the surface.
    bool present(const std::uint32_t* frame, SDL_Surface* out, const SDL_Rect& dst, bool whole);
    void reset();

private:
    // The frame seen as a surface of the output's format where its bytes already are that format,
    // otherwise as ARGB for SDL to convert; made when the output's format changes, not per frame.
    SDL_Surface* wrap(const std::uint32_t* frame, const SDL_PixelFormat* format);

    SDL_Surface* frameSurface_ = nullptr;
};

// A new window surface is fresh memory: each of its pages costs a fault the first time it is
// written, several thousand at the larger multiples, and the first picture waits on them. This
// asks the system for all the pages in one call and touches each (keeping its bytes) on a thread
// of its own, while the game goes on starting; wait() before SDL uses the surface again.
class PageWarmer {
public:
    PageWarmer() = default;
    PageWarmer(const PageWarmer&) = delete;
    PageWarmer& operator=(const PageWarmer&) = delete;
    ~PageWarmer() { wait(); }

    void start(void* pixels, std::size_t bytes);
    void wait() {
        if (thread_.joinable()) thread_.join();
    }
    // The same, at once on this thread, for a surface about to be written.
    static void warm(void* pixels, std::size_t bytes);

private:
    std::thread thread_;
};

}  // namespace kit::detail
