#include "platform/sdl/frame_limiter.h"

#include <time.h>

#include <cerrno>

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

void FrameLimiter::wait() { waitUntil(deadlines_.next(now())); }

Uint64 FrameLimiter::now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return Uint64(t.tv_sec) * kCountsPerSecond + Uint64(t.tv_nsec);
}

void FrameLimiter::waitUntil(Uint64 deadline) {
    timespec t{};
    t.tv_sec = time_t(deadline / kCountsPerSecond);
    t.tv_nsec = long(deadline % kCountsPerSecond);
    // A signal cuts the sleep short; the deadline stays the same.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

}  // namespace kit::detail
