#pragma once

#include <chrono>

namespace zelton::editor {

// Busy-waits until more than n milliseconds have passed since the call. The pause counts on a
// monotonic clock, so it ends after n ms even when the time of day jumps (midnight, clock
// changes). It neither sleeps nor yields nor processes window events: the paced sends rely on
// nothing else running on the window's thread meanwhile.
void WaitMilliseconds(int n);

// The same wait on any clock with a steady now(); lets tests drive the clock.
template <typename Clock> void WaitMillisecondsOn(int n) {
    const auto start = Clock::now();
    const auto limit = std::chrono::milliseconds(n);
    while (Clock::now() - start <= limit) {
    }
}

} // namespace zelton::editor
