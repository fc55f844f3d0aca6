#include "editor/sending/WaitMilliseconds.h"

#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

// A clock that moves a quarter of a millisecond at every reading.
struct SteppingClock {
    using duration = std::chrono::microseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<SteppingClock>;
    static constexpr bool is_steady = true;

    static inline int readings = 0;
    static inline time_point current{};

    static time_point now() {
        ++readings;
        const time_point reading = current;
        current += std::chrono::microseconds(250);
        return reading;
    }
};

struct WaitCase {
    int milliseconds;
    int readings; // the start reading, then one per loop until the clock is past the pause
};

class WaitOnSteppingClock : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitOnSteppingClock, StopsAtTheFirstReadingPastThePause) {
    SteppingClock::readings = 0;
    WaitMillisecondsOn<SteppingClock>(GetParam().milliseconds);
    EXPECT_EQ(SteppingClock::readings, GetParam().readings);
}

// After k readings past the start, 250 * k us have passed. n ms exactly (k = 4n) still waits.
INSTANTIATE_TEST_SUITE_P(Pauses, WaitOnSteppingClock,
                         ::testing::Values(WaitCase{0, 2},  // waits for the clock to move
                                           WaitCase{1, 6},  // 1.25 ms
                                           WaitCase{5, 22}, // 5.25 ms
                                           WaitCase{200, 802},
                                           WaitCase{-3, 2})); // nothing to wait for

TEST(WaitMilliseconds, LastsMoreThanThePauseOnTheSteadyClock) {
    for (const int n : {0, 1, 5}) {
        const auto start = std::chrono::steady_clock::now();
        WaitMilliseconds(n);
        EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(n));
    }
}

} // namespace
} // namespace zelton::editor
