// The window's reader of the input port over the virtual service: it empties the event buffer on
// its own thread, so the port keeps storing what comes, and hands what it learns on once.

#include "editor/learning/InputMonitor.h"

#include "EventLoop.h"
#include "midi/MidiInput.h"
#include "midi/virtual/VirtualMidiService.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace zelton::editor {
namespace {

using midi::test::ProcessEventsUntil;
using namespace std::chrono_literals;

class InputMonitorTest : public ::testing::Test {
protected:
    InputMonitorTest() {
        keyboard_ = service_.AddInputDevice("Keyboard");
        port_ = std::make_unique<midi::TMidiInput>(service_);
        monitor_ = std::make_unique<InputMonitor>(
            *port_, learn_, [this] { ++activity_; },
            [this](const Learnt& learnt) {
                learnt_.push_back(learnt);
                EXPECT_EQ(std::this_thread::get_id(), thread_);
            });
        port_->Open();
        port_->Start();
    }
    ~InputMonitorTest() override {
        monitor_.reset();
        port_->Close();
    }

    // Lets the service deliver what was injected and the port's thread handle the notices.
    void Deliver() {
        ASSERT_TRUE(service_.WaitIdle());
        midi::test::ProcessPendingEvents();
        port_->ProcessNotices();
    }

    midi::VirtualMidiService service_;
    int keyboard_ = 0;
    std::unique_ptr<midi::TMidiInput> port_;
    MidiLearn learn_;
    std::unique_ptr<InputMonitor> monitor_;
    int activity_ = 0;
    std::vector<Learnt> learnt_;
    std::thread::id thread_ = std::this_thread::get_id();
};

TEST_F(InputMonitorTest, ReadsEveryRecordSoTheBufferNeverFills) {
    const std::uint16_t capacity = port_->Buffer()->Capacity();
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < capacity; ++i) {
            service_.InjectShort(keyboard_, 0x90, 60, 100);
        }
        Deliver();
        EXPECT_EQ(port_->MessageCount(), 0);
    }
    EXPECT_EQ(monitor_->RecordsRead(), 3U * capacity);
    EXPECT_EQ(monitor_->Overflows(), 0U);
    EXPECT_GT(activity_, 0);
    EXPECT_TRUE(learnt_.empty()) << "nothing was armed";
}

TEST_F(InputMonitorTest, AnArmedListLearnsTheNextControlChangeOnly) {
    service_.InjectShort(keyboard_, 0xB0, 1, 64); // before the arming: not learnt from
    ASSERT_TRUE(service_.WaitIdle());
    monitor_->Arm({LearnKind::Controller, 0});
    EXPECT_EQ(port_->MessageCount(), 0) << "what came before the arming was read first";
    service_.InjectShort(keyboard_, 0xF8); // clock: filtered by the port
    service_.InjectShort(keyboard_, 0xFE); // active sensing: filtered by the port
    service_.InjectShort(keyboard_, 0x92, 60, 100);
    service_.InjectShort(keyboard_, 0xB2, 74, 10);
    service_.InjectShort(keyboard_, 0xB2, 75, 10);
    Deliver();
    ASSERT_EQ(learnt_.size(), 1U);
    EXPECT_EQ(learnt_[0].target, (LearnTarget{LearnKind::Controller, 0}));
    EXPECT_EQ(learnt_[0].value, 74);
    EXPECT_FALSE(learn_.Armed());
    EXPECT_EQ(monitor_->RecordsRead(), 4U);
}

TEST_F(InputMonitorTest, SystemExclusiveTeachesNothing) {
    port_->Close();
    port_->SetSysexBufferCount(2);
    port_->SetSysexBufferSize(16);
    port_->Open();
    port_->Start();
    monitor_->Arm({LearnKind::Controller, 3});
    // Its data bytes could pass for a controller's, but no status byte makes them one.
    service_.InjectSysex(keyboard_, {0xF0, 0x30, 0x10, 0x20, 0xF7});
    Deliver();
    EXPECT_TRUE(learnt_.empty());
    EXPECT_TRUE(learn_.Armed());
    EXPECT_EQ(monitor_->RecordsRead(), 1U);
}

// A flood from the service's thread while this thread reads: the buffer is read as it fills,
// never more is read than came, nothing stays behind, and the learnt value is the first Control
// Change after the arming.
TEST_F(InputMonitorTest, AFloodIsReadWhileItComes) {
    monitor_->Arm({LearnKind::Controller, 5});
    constexpr std::uint64_t kFlood = 20000;
    for (std::uint64_t i = 0; i < kFlood; ++i) {
        service_.InjectShort(keyboard_, i == 0 ? 0xB5 : 0x90, static_cast<std::uint8_t>(i % 128),
                             100);
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return service_.WaitIdle(0ms); }, 60s));
    Deliver();
    EXPECT_EQ(port_->MessageCount(), 0);
    EXPECT_LE(monitor_->RecordsRead(), kFlood);
    EXPECT_GE(monitor_->RecordsRead(), port_->Buffer()->Capacity());
    ASSERT_EQ(learnt_.size(), 1U);
    EXPECT_EQ(learnt_[0].value, 0);
}

} // namespace
} // namespace zelton::editor
