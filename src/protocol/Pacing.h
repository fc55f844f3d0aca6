#pragma once
// The pause between paced messages. The converter needs time to digest each parameter message,
// so a bulk send waits after every one; the wait is a busy wait on purpose: the calling thread
// neither sleeps (a sleep may oversleep by a scheduler tick) nor handles window events (which
// could start another send in the middle of this one).

#include <chrono>

namespace zelton::protocol {

inline constexpr int kParameterPauseMs = 5;      // after each message of a bulk send
inline constexpr int kWriteToFlashPauseMs = 200; // after the write-to-flash command

// Returns once the monotonic clock's millisecond count has moved more than n past its count at
// the call, so the pause always lasts more than n ms (and less than n + 1 ms); with n = 0 it
// waits for the count to move on. The clock never jumps, so midnight or a clock change cannot
// shorten or stretch it.
inline void WaitMilliseconds(int n) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    using std::chrono::steady_clock;
    const auto count = [] {
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
    const auto target = count() + n;
    while (count() <= target) {
    }
}

} // namespace zelton::protocol
