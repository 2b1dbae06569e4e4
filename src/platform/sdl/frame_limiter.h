// The precise 60 Hz limiter used when vsync cannot pace the loop.
#pragma once

#include <SDL.h>

namespace kit::detail {

// Deadline arithmetic of the limiter, apart from the real clock so it can be tested: deadlines
// are exact multiples of 1/60 s from a base, and a loop more than three frames behind starts
// again from now instead of racing to catch up.
class FrameDeadlines {
public:
    explicit FrameDeadlines(Uint64 countsPerSecond) : frequency_(countsPerSecond) {}
    // The counter value to wait for before the next present.
    Uint64 next(Uint64 now);
    void restart() { started_ = false; }

private:
    Uint64 frequency_;
    Uint64 base_ = 0;
    Uint64 frames_ = 0;
    bool started_ = false;
};

// Holds each present back to its 1/60 s deadline on the monotonic clock. The thread sleeps to the
// deadline itself (an absolute-time sleep wakes within tens of microseconds on Linux), so waiting
// costs no processor time.
class FrameLimiter {
public:
    static constexpr Uint64 kCountsPerSecond = 1'000'000'000;

    FrameLimiter() : deadlines_(kCountsPerSecond) {}
    void wait();
    void restart() { deadlines_.restart(); }
    // Nanoseconds on the monotonic clock the limiter sleeps against.
    static Uint64 now();
    // Sleeps until now() reaches `deadline`; returns at once when it already has.
    static void waitUntil(Uint64 deadline);

private:
    FrameDeadlines deadlines_;
};

}  // namespace kit::detail
