#include "midi/EventBuffer.h"

#include <gtest/gtest.h>
#include <thread>

namespace zelton::midi {
namespace {

TEST(EventBuffer, CapacityLimits) {
    EXPECT_EQ(EventBuffer::Create(0), nullptr);
    EXPECT_EQ(EventBuffer::Create(5462), nullptr); // 5462 records of 12 bytes exceed one block
    const auto largest = EventBuffer::Create(5461);
    ASSERT_NE(largest, nullptr);
    EXPECT_EQ(largest->Capacity(), 5461);
    EXPECT_EQ(largest->EventCount(), 0);
    EXPECT_EQ(largest->Error(), 0);
}

TEST(EventBuffer, StoresUpToCapacityThenRefuses) {
    const auto buffer = EventBuffer::Create(3);
    ASSERT_NE(buffer, nullptr);
    for (std::uint32_t i = 1; i <= 3; ++i) {
        EXPECT_TRUE(buffer->PushEvent({i, 0x90 + i, 0}));
        EXPECT_EQ(buffer->EventCount(), i);
    }
    EXPECT_FALSE(buffer->PushEvent({4, 0x94, 0}));
    EXPECT_EQ(buffer->EventCount(), 3);
    for (std::uint16_t i = 0; i < 3; ++i) {
        EXPECT_EQ(buffer->Event(i).timestamp, i + 1U);
    }
    EXPECT_EQ(buffer->Event(3).timestamp, 0U); // nothing beyond the count
}

// The writer thread stores while this thread reads: every counted record must be complete.
TEST(EventBuffer, ACountedRecordIsAlwaysWritten) {
    constexpr std::uint16_t kCount = 5000;
    const auto buffer = EventBuffer::Create(kCount);
    ASSERT_NE(buffer, nullptr);
    std::thread writer([&] {
        for (std::uint32_t i = 0; i < kCount; ++i) {
            buffer->PushEvent({i, i * 3, i * 7});
        }
    });
    std::uint16_t seen = 0;
    while (seen < kCount) {
        const std::uint16_t count = buffer->EventCount();
        for (; seen < count; ++seen) {
            const BufferedEvent event = buffer->Event(seen);
            ASSERT_EQ(event.timestamp, seen);
            ASSERT_EQ(event.shortMessage, seen * 3U);
            ASSERT_EQ(event.header, seen * 7U);
        }
    }
    writer.join();
}

TEST(EventBuffer, ReadingTakesTheOldestOutAndMakesRoomAroundTheRing) {
    const auto buffer = EventBuffer::Create(3);
    ASSERT_NE(buffer, nullptr);
    BufferedEvent event;
    EXPECT_FALSE(buffer->PopEvent(event));
    for (std::uint32_t i = 1; i <= 3; ++i) {
        ASSERT_TRUE(buffer->PushEvent({i, 0x90 + i, 0}));
    }
    ASSERT_TRUE(buffer->PopEvent(event));
    EXPECT_EQ(event.timestamp, 1U);
    EXPECT_EQ(buffer->EventCount(), 2);
    EXPECT_EQ(buffer->Event(0).timestamp, 2U);    // counted from the oldest one still stored
    ASSERT_TRUE(buffer->PushEvent({4, 0x94, 0})); // into the slot just given back
    EXPECT_FALSE(buffer->PushEvent({5, 0x95, 0}));
    for (std::uint32_t expected = 2; expected <= 4; ++expected) {
        ASSERT_TRUE(buffer->PopEvent(event));
        EXPECT_EQ(event.timestamp, expected);
        EXPECT_EQ(event.shortMessage, 0x90 + expected);
    }
    EXPECT_FALSE(buffer->PopEvent(event));
    EXPECT_EQ(buffer->EventCount(), 0);
}

// One writer and one reader on a small ring, many times round: every record arrives whole, once,
// in order; what the writer was refused it tries again, so nothing goes missing.
TEST(EventBuffer, AWriterAndAReaderAtOnceAroundASmallRing) {
    constexpr std::uint32_t kCount = 200000;
    const auto buffer = EventBuffer::Create(7);
    ASSERT_NE(buffer, nullptr);
    std::thread writer([&] {
        for (std::uint32_t i = 0; i < kCount;) {
            if (buffer->PushEvent({i, i * 3, i * 7})) {
                ++i;
            }
        }
    });
    std::uint32_t next = 0;
    while (next < kCount) {
        BufferedEvent event;
        if (!buffer->PopEvent(event)) {
            continue;
        }
        ASSERT_EQ(event.timestamp, next);
        ASSERT_EQ(event.shortMessage, next * 3);
        ASSERT_EQ(event.header, next * 7);
        ++next;
    }
    writer.join();
    EXPECT_EQ(buffer->EventCount(), 0);
}

} // namespace
} // namespace zelton::midi
