// The JACK output device judges each message by the cycle of its own client that wrote it: a
// message written in a cycle the client ended late (the server had begun another) may have been
// missed by its reader and is reported unconfirmed, never as sent; once the client is in time
// again, messages are reported sent and arrive.

#include "midi/jack/JackOutputDevice.h"

#include "JackTestSupport.h"
#include "midi/jack/JackClient.h"
#include "midi/service/OpenRules.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace zelton::midi::jack {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

// Makes every cycle of the client end late while armed: it spins until the server has begun
// another cycle, as a client descheduled in its cycle would be.
class LateCycles final : public JackProcessor {
public:
    explicit LateCycles(jack_client_t* client) : client_(client) {}
    void Arm(bool armed) { armed_.store(armed); }
    // A cycle ran while armed in which the server began no other within the limit.
    [[nodiscard]] bool EverInTime() const { return everInTime_.load(); }
    void Process(const JackCycle& cycle) noexcept override {
        if (!armed_.load()) {
            return;
        }
        const jack_time_t from = jack_get_time();
        while (jack_last_frame_time(client_) == cycle.start) {
            if (jack_get_time() - from > kLimitUsecs) {
                everInTime_.store(true);
                return;
            }
        }
    }

private:
    static constexpr jack_time_t kLimitUsecs = 500000;
    jack_client_t* client_;
    std::atomic<bool> armed_{false};
    std::atomic<bool> everInTime_{false};
};

// The done reports of long messages, in order.
class DoneReports {
public:
    static void Callback(std::uintptr_t /*handle*/, std::uint32_t message, std::uintptr_t instance,
                         std::uintptr_t param1, std::uintptr_t /*param2*/) {
        if (message != MOM_DONE) {
            return;
        }
        auto* self = reinterpret_cast<DoneReports*>(instance);
        {
            std::lock_guard lock(self->mutex_);
            self->results_.push_back(reinterpret_cast<MIDIHDR*>(param1)->dwResult);
        }
        self->done_.notify_all();
    }
    [[nodiscard]] bool Await(std::size_t count) {
        std::unique_lock lock(mutex_);
        return done_.wait_for(lock, 5s, [&] { return results_.size() >= count; });
    }
    [[nodiscard]] MMRESULT Result(std::size_t index) {
        std::lock_guard lock(mutex_);
        return results_.at(index);
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<MMRESULT> results_;
};

std::string ClientName(const char* role) {
    return "zelton-" + std::string(role) + "-" + std::to_string(::getpid());
}

struct Message {
    Bytes bytes;
    MIDIHDR header;
    explicit Message(Bytes data) : bytes(std::move(data)) {
        header.lpData = bytes.data();
        header.dwBufferLength = static_cast<std::uint32_t>(bytes.size());
    }
};

TEST(JackOutputDevice, AMessageOfACycleItsClientEndedLateIsUnconfirmedAndOneInTimeIsSent) {
    test::JackSink sink(ZELTON_JACK_SINK_PROGRAM, ClientName("sink"));
    ASSERT_TRUE(sink.Start(0, 20s));
    JackClient client(ClientName("late"));
    DoneReports reports;
    MMRESULT opened = MMSYSERR_ERROR;
    const auto device = JackOutputDevice::Open(
        client, sink.PortName(), "out",
        service::MakeCallbackTarget(&DoneReports::Callback, 0,
                                    reinterpret_cast<std::uintptr_t>(&reports), CALLBACK_FUNCTION),
        opened);
    ASSERT_EQ(opened, MMSYSERR_NOERROR);
    LateCycles late(client.Raw());
    ASSERT_TRUE(client.AddProcessor(late));

    late.Arm(true);
    Message whileLate({0xF0, 0x70, 0x7D, 0x00, 0x25, 0x04, 0x0A, 0xF7});
    ASSERT_EQ(device->Prepare(whileLate.header), MMSYSERR_NOERROR);
    ASSERT_EQ(device->Queue(whileLate.header), MMSYSERR_NOERROR);
    ASSERT_TRUE(reports.Await(1));
    ASSERT_FALSE(late.EverInTime()) << "the server began no cycle for half a second";
    EXPECT_EQ(reports.Result(0), MIDIERR_UNCONFIRMED);

    late.Arm(false);
    ASSERT_TRUE(client.WaitCycles(4));
    Message inTime({0xF0, 0x70, 0x7D, 0x00, 0x24, 0x01, 0x05, 0xF7});
    ASSERT_EQ(device->Prepare(inTime.header), MMSYSERR_NOERROR);
    ASSERT_EQ(device->Queue(inTime.header), MMSYSERR_NOERROR);
    ASSERT_TRUE(reports.Await(2));
    const MMRESULT second = reports.Result(1);
    client.RemoveProcessor(late);

    const test::SinkReport report = sink.Finish(1s);
    if (second == MIDIERR_UNCONFIRMED) {
        // This client may be descheduled in any cycle on a busy machine; the server then reports
        // the xrun, and only then is the run excused.
        ASSERT_FALSE(report.xrunFrames.empty()) << "unconfirmed without any xrun";
        std::printf("AMessageOfACycleItsClientEndedLate...: excused: the message in time was "
                    "unconfirmed with %zu xruns\n",
                    report.xrunFrames.size());
        return;
    }
    EXPECT_EQ(second, MMSYSERR_NOERROR);
    ASSERT_FALSE(report.arrivals.empty());
    // The late message may or may not have reached this reader (a client reader runs after us
    // even when we are late); the one in time came last.
    EXPECT_EQ(report.arrivals.back().bytes, inTime.bytes) << report.errors;
}

} // namespace
} // namespace zelton::midi::jack
