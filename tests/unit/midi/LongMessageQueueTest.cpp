// The long-message queue both services send through, with an injected send step: its tickets,
// its wait for the wire and the time-out that leaves the header with the device.

#include "midi/service/LongMessageQueue.h"

#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace zelton::midi::service {
namespace {

using namespace std::chrono_literals;

// Long enough for a loaded machine: only a stalled wire runs into it.
constexpr auto kWait = 2s;

// A send step that the test opens and closes like a gate, recording what passed.
class Wire {
public:
    MMRESULT Send(const MIDIHDR& header) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return open_; });
        sent_.push_back(header.lpData[0]);
        const MMRESULT result = results_.empty() ? MMSYSERR_NOERROR : results_.front();
        if (!results_.empty()) {
            results_.erase(results_.begin());
        }
        return result;
    }
    void Open(bool open) {
        {
            std::lock_guard lock(mutex_);
            open_ = open;
        }
        changed_.notify_all();
    }
    void FailNext(MMRESULT result) {
        std::lock_guard lock(mutex_);
        results_.push_back(result);
    }
    std::vector<std::uint8_t> Sent() {
        std::lock_guard lock(mutex_);
        return sent_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    std::vector<MMRESULT> results_;
    std::vector<std::uint8_t> sent_;
};

// Done reports as the queue's done step makes them.
class Done {
public:
    void Report(LongMessageQueue& queue, MIDIHDR& header) {
        queue.Complete(header);
        {
            std::lock_guard lock(mutex_);
            reported_.push_back(header.lpData[0]);
        }
        changed_.notify_all();
    }
    bool WaitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return reported_.size() >= count; });
    }
    std::vector<std::uint8_t> Reported() {
        std::lock_guard lock(mutex_);
        return reported_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::uint8_t> reported_;
};

struct Message {
    explicit Message(std::uint8_t tag) : byte(tag) {
        header.lpData = &byte;
        header.dwBufferLength = 1;
    }
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    std::uint8_t byte;
    MIDIHDR header;
};

class LongMessageQueueTest : public ::testing::Test {
protected:
    Wire wire_;
    Done done_;
    LongMessageQueue queue_{
        [this](LongMessageQueue&, const MIDIHDR& header) { return wire_.Send(header); },
        [this](LongMessageQueue& queue, MIDIHDR& header) { done_.Report(queue, header); }, kWait};
};

TEST_F(LongMessageQueueTest, EachCallReturnsOnceItsMessageIsOutAndDoneFollowsInOrder) {
    std::deque<Message> messages;
    for (std::uint8_t i = 1; i <= 5; ++i) {
        messages.emplace_back(i);
    }
    for (Message& message : messages) {
        ASSERT_EQ(queue_.Queue(message.header), MIDIERR_UNPREPARED);
        ASSERT_EQ(queue_.Prepare(message.header), MMSYSERR_NOERROR);
        ASSERT_EQ(queue_.Queue(message.header), MMSYSERR_NOERROR);
        // Out already, whatever became of its done report.
        EXPECT_EQ(wire_.Sent().back(), message.byte);
    }
    ASSERT_TRUE(done_.WaitFor(5));
    EXPECT_EQ(done_.Reported(), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(queue_.HasPending());
    for (Message& message : messages) {
        EXPECT_EQ(message.header.dwFlags, MHDR_PREPARED | MHDR_DONE);
    }
}

TEST_F(LongMessageQueueTest, ARefusedMessageFailsItsCallAndGoesBackWithoutADoneReport) {
    Message first(1);
    Message second(2);
    ASSERT_EQ(queue_.Prepare(first.header), MMSYSERR_NOERROR);
    ASSERT_EQ(queue_.Prepare(second.header), MMSYSERR_NOERROR);
    wire_.FailNext(MIDIERR_UNCONFIRMED);
    EXPECT_EQ(queue_.Queue(first.header), MIDIERR_UNCONFIRMED);
    EXPECT_EQ(first.header.dwFlags, MHDR_PREPARED);
    EXPECT_FALSE(queue_.HasPending());
    EXPECT_EQ(queue_.Queue(second.header), MMSYSERR_NOERROR);
    ASSERT_TRUE(done_.WaitFor(1));
    EXPECT_EQ(done_.Reported(), std::vector<std::uint8_t>{2});
    EXPECT_EQ(queue_.Unprepare(first.header), MMSYSERR_NOERROR);
}

TEST_F(LongMessageQueueTest, AMessageLateToTheWireTimesOutAndIsReportedDoneOnceOut) {
    Message late(7);
    ASSERT_EQ(queue_.Prepare(late.header), MMSYSERR_NOERROR);
    wire_.Open(false);
    EXPECT_EQ(queue_.Queue(late.header), MIDIERR_WIRETIMEOUT);
    // The device holds it: pending, in its queue, not to be unprepared or queued again.
    EXPECT_TRUE(queue_.HasPending());
    EXPECT_EQ(queue_.Unprepare(late.header), MIDIERR_STILLPLAYING);
    EXPECT_EQ(queue_.Queue(late.header), MIDIERR_STILLPLAYING);
    wire_.Open(true);
    ASSERT_TRUE(done_.WaitFor(1));
    EXPECT_EQ(done_.Reported(), std::vector<std::uint8_t>{7});
    EXPECT_FALSE(queue_.HasPending());
    EXPECT_EQ(queue_.Unprepare(late.header), MMSYSERR_NOERROR);
}

TEST_F(LongMessageQueueTest, ALateMessageThatThenFailsIsStillHandedBackAsDone) {
    Message late(9);
    ASSERT_EQ(queue_.Prepare(late.header), MMSYSERR_NOERROR);
    wire_.Open(false);
    wire_.FailNext(MIDIERR_NODEVICE);
    EXPECT_EQ(queue_.Queue(late.header), MIDIERR_WIRETIMEOUT);
    wire_.Open(true);
    // Nobody waits for its result any more: done is the only way the owner gets it back.
    ASSERT_TRUE(done_.WaitFor(1));
    EXPECT_FALSE(queue_.HasPending());
    EXPECT_EQ(late.header.dwFlags, MHDR_PREPARED | MHDR_DONE);
}

} // namespace
} // namespace zelton::midi::service
