#include "midi/NoticeWindow.h"

#include "EventLoop.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace zelton::midi {
namespace {

TEST(NoticeWindow, NoticesAreHandledInPostingOrderByTheEventLoop) {
    std::vector<std::uintptr_t> handled;
    NoticeWindow window(8, [&](const Notice& notice) { handled.push_back(notice.param); });
    for (std::uintptr_t i = 1; i <= 5; ++i) {
        EXPECT_TRUE(window.Post(0x3C9, i));
    }
    EXPECT_TRUE(handled.empty()); // nothing happens until the owner's thread gets to it
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return handled.size() == 5; }));
    EXPECT_EQ(handled, (std::vector<std::uintptr_t>{1, 2, 3, 4, 5}));
}

TEST(NoticeWindow, AFullRingLosesTheNewNoticeOnly) {
    std::vector<std::uintptr_t> handled;
    NoticeWindow window(2, [&](const Notice& notice) { handled.push_back(notice.param); });
    EXPECT_TRUE(window.Post(1, 1));
    EXPECT_TRUE(window.Post(1, 2));
    EXPECT_FALSE(window.Post(1, 3));
    EXPECT_EQ(window.Lost(), 1U);
    EXPECT_EQ(window.ProcessNotices(), 2U);
    EXPECT_TRUE(window.Post(1, 4));
    window.ProcessNotices();
    EXPECT_EQ(handled, (std::vector<std::uintptr_t>{1, 2, 4}));
}

TEST(NoticeWindow, WaitForNoticeWakesWhenAnotherThreadPosts) {
    std::vector<std::uintptr_t> handled;
    NoticeWindow window(4, [&](const Notice& notice) { handled.push_back(notice.param); });
    EXPECT_FALSE(window.WaitForNotice(std::chrono::milliseconds(0)));
    std::thread poster([&] { window.Post(1, 9); });
    ASSERT_TRUE(window.WaitForNotice(std::chrono::seconds(5)));
    poster.join();
    window.ProcessNotices();
    EXPECT_EQ(handled, std::vector<std::uintptr_t>{9});
}

// A producer thread fills the ring as fast as it can while the owner drains it.
TEST(NoticeWindow, NoneIsLostOrReorderedWhileTheRingHasRoom) {
    constexpr std::uintptr_t kCount = 20000;
    std::vector<std::uintptr_t> handled;
    NoticeWindow window(64, [&](const Notice& notice) { handled.push_back(notice.param); });
    std::thread producer([&] {
        for (std::uintptr_t i = 0; i < kCount; ++i) {
            while (!window.Post(1, i)) {
                std::this_thread::yield(); // full: the test's producer retries
            }
        }
    });
    while (handled.size() < kCount) {
        if (window.WaitForNotice(std::chrono::seconds(5))) {
            window.ProcessNotices();
        }
    }
    producer.join();
    for (std::uintptr_t i = 0; i < kCount; ++i) {
        ASSERT_EQ(handled[i], i);
    }
}

// A handler that posts while it runs (as a flood does from the service's thread): one drain ends
// with what was there when it began, and the rest waits for the next, signalled again.
TEST(NoticeWindow, ADrainHandlesWhatWasPostedWhenItBeganAndEnds) {
    NoticeWindow* self = nullptr;
    std::vector<std::uintptr_t> handled;
    NoticeWindow window(16, [&](const Notice& notice) {
        handled.push_back(notice.param);
        self->Post(1, notice.param + 10);
    });
    self = &window;
    window.Post(1, 1);
    window.Post(1, 2);
    EXPECT_EQ(window.ProcessNotices(), 2U);
    EXPECT_EQ(handled, (std::vector<std::uintptr_t>{1, 2}));
    EXPECT_TRUE(window.WaitForNotice(std::chrono::milliseconds(0)));
    EXPECT_EQ(window.ProcessNotices(), 2U);
    EXPECT_EQ(handled, (std::vector<std::uintptr_t>{1, 2, 11, 12}));
}

// A handler that drains on its own goes past the outer drain's start: the outer one just ends.
TEST(NoticeWindow, ADrainInsideAHandlerLeavesNothingForTheOuterOne) {
    NoticeWindow* self = nullptr;
    std::vector<std::uintptr_t> handled;
    NoticeWindow window(16, [&](const Notice& notice) {
        handled.push_back(notice.param);
        if (notice.param == 1) {
            self->ProcessNotices();
        }
    });
    self = &window;
    for (std::uintptr_t i = 1; i <= 3; ++i) {
        window.Post(1, i);
    }
    EXPECT_EQ(window.ProcessNotices(), 1U);
    EXPECT_EQ(handled, (std::vector<std::uintptr_t>{1, 2, 3}));
}

} // namespace
} // namespace zelton::midi
