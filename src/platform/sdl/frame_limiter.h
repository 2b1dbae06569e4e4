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

// Holds each present back to its 1/60 s deadline: sleeps until about 2 ms before, then yields.
class FrameLimiter {
public:
    FrameLimiter();
    void wait();
    // Sleeps until the performance counter reaches `deadline` (precisely: the last ~2 ms yield).
    static void waitUntil(Uint64 deadline);
    void restart() { deadlines_.restart(); }

private:
    Uint64 frequency_;
    FrameDeadlines deadlines_;
};

}  // namespace kit::detail
