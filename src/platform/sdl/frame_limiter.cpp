#include "platform/sdl/frame_limiter.h"

#include <thread>

namespace kit::detail {

Uint64 FrameDeadlines::next(Uint64 now) {
    if (!started_) {
        started_ = true;
        base_ = now;
        frames_ = 0;
    }
    ++frames_;
    const Uint64 deadline = base_ + frames_ * frequency_ / 60;
    if (now > deadline && now - deadline > 3 * frequency_ / 60) {
        base_ = now;
        frames_ = 0;
        return now;
    }
    // Keep the products small on very long runs without moving any deadline.
    if (frames_ == 60 * 60 * 60) {
        base_ += frequency_ * 60 * 60;
        frames_ = 0;
    }
    return deadline;
}

FrameLimiter::FrameLimiter() : frequency_(SDL_GetPerformanceFrequency()), deadlines_(frequency_) {}

void FrameLimiter::wait() { waitUntil(deadlines_.next(SDL_GetPerformanceCounter())); }

void FrameLimiter::waitUntil(Uint64 deadline) {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    for (;;) {
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now >= deadline) return;
        const Uint64 ms = (deadline - now) * 1000 / frequency;
        if (ms > 2)
            SDL_Delay(Uint32(ms - 2));
        else
            std::this_thread::yield();
    }
}

}  // namespace kit::detail
