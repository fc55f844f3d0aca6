#include "protocol/Pacing.h"

#include <chrono>
#include <gtest/gtest.h>

namespace zelton::protocol {
namespace {

// Only the lower bound is a property of the pause; how long it takes beyond is for the benchmark.
TEST(WaitMilliseconds, LastsMoreThanTheGivenMilliseconds) {
    for (const int n : {0, 1, 5, 12}) {
        for (int round = 0; round < 5; ++round) {
            const auto start = std::chrono::steady_clock::now();
            WaitMilliseconds(n);
            const auto elapsed = std::chrono::steady_clock::now() - start;
            EXPECT_GT(elapsed, std::chrono::milliseconds(n)) << n;
        }
    }
}

TEST(WaitMilliseconds, ZeroWaitsUntilTheMillisecondCountMoves) {
    const auto millisecond = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    for (int round = 0; round < 5; ++round) {
        const auto before = millisecond();
        WaitMilliseconds(0);
        EXPECT_GT(millisecond(), before);
    }
}

} // namespace
} // namespace zelton::protocol
