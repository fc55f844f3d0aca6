// The JACK output device judges each message by the cycle of its own client that wrote it: a
// message written in a cycle the client ended late (the server had begun another) may have been
// missed by its reader and is reported unconfirmed, never as sent; once the client is in time
// again, messages are reported sent and arrive. A paced run goes one message a cycle, each the
// pause after the one before it, and stops at a message that was not confirmed. On JACK2 and,
// through pw-jack, on PipeWire.

#include "midi/jack/JackOutputDevice.h"

#include "JackTestSupport.h"
#include "midi/jack/JackClient.h"
#include "midi/service/OpenRules.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace zelton::midi::jack {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

// Overruns the client's cycle while armed: spins for three periods, as a client descheduled in
// its cycle would be, so the server surely began another cycle meanwhile. Only the processor's
// own clock decides, whatever the device under test looks at.
class LateCycles final : public JackProcessor {
public:
    explicit LateCycles(jack_nframes_t rate) : rate_(rate) {}
    void Arm(bool armed) { armed_.store(armed); }
    void Process(const JackCycle& cycle) noexcept override {
        if (armed_.load()) {
            Overrun(cycle, rate_);
        }
    }
    static void Overrun(const JackCycle& cycle, jack_nframes_t rate) noexcept {
        const jack_time_t from = jack_get_time();
        const auto overrun = static_cast<jack_time_t>(3.0 * cycle.frames * 1e6 / rate);
        while (jack_get_time() - from < overrun) {
        }
    }

private:
    jack_nframes_t rate_;
    std::atomic<bool> armed_{false};
};

// Overruns the cycle in which the watched port (of the same client, written before this runs)
// carries its `nth` message since the start.
class LateAtMessage final : public JackProcessor {
public:
    LateAtMessage(jack_port_t* watched, jack_nframes_t rate, unsigned nth)
        : watched_(watched), rate_(rate), nth_(nth) {}
    void Process(const JackCycle& cycle) noexcept override {
        void* buffer = jack_port_get_buffer(watched_, cycle.frames);
        if (buffer == nullptr || done_) {
            return;
        }
        seen_ += jack_midi_get_event_count(buffer);
        if (seen_ >= nth_) {
            done_ = true;
            LateCycles::Overrun(cycle, rate_);
        }
    }

private:
    jack_port_t* watched_;
    jack_nframes_t rate_;
    unsigned nth_;
    unsigned seen_ = 0;
    bool done_ = false;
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
    [[nodiscard]] std::vector<MMRESULT> Results() {
        std::lock_guard lock(mutex_);
        return results_;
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
    LateCycles late(client.SampleRate());
    ASSERT_TRUE(client.AddProcessor(late));

    late.Arm(true);
    Message whileLate({0xF0, 0x70, 0x7D, 0x00, 0x25, 0x04, 0x0A, 0xF7});
    ASSERT_EQ(device->Prepare(whileLate.header), MMSYSERR_NOERROR);
    ASSERT_EQ(device->Queue(whileLate.header), MMSYSERR_NOERROR);
    ASSERT_TRUE(reports.Await(1));
    EXPECT_EQ(reports.Result(0), MIDIERR_UNCONFIRMED);

    late.Arm(false);
    ASSERT_TRUE(client.WaitCycles(4));
    Message inTime({0xF0, 0x70, 0x7D, 0x00, 0x24, 0x01, 0x05, 0xF7});
    ASSERT_EQ(device->Prepare(inTime.header), MMSYSERR_NOERROR);
    ASSERT_EQ(device->Queue(inTime.header), MMSYSERR_NOERROR);
    ASSERT_TRUE(reports.Await(2));
    const MMRESULT second = reports.Result(1);
    client.RemoveProcessor(late);

    // Confirmed means in place for the readers of its cycle, which may run a moment later.
    const test::SinkReport report = sink.Collect(2, 1s);
    if (second == MIDIERR_UNCONFIRMED) {
        // This client may be descheduled in any cycle on a busy machine; the server then reports
        // the xrun, and only then is the run excused.
        ASSERT_TRUE(test::RanLate(report)) << "unconfirmed while the server ran in time";
        std::printf("AMessageOfACycleItsClientEndedLate...: excused: the message in time was "
                    "unconfirmed with %zu xruns\n",
                    report.xrunFrames.size());
        return;
    }
    EXPECT_EQ(second, MMSYSERR_NOERROR);
    if (report.arrivals.empty() && test::RanLate(report)) {
        // In place in time, but the server ran the reader late or left it out of that cycle.
        std::printf("AMessageOfACycleItsClientEndedLate...: excused: the message in time was "
                    "confirmed and lost to the reader with %zu xruns, %zu cycles without it\n",
                    report.xrunFrames.size(), report.skipFrames.size());
        return;
    }
    ASSERT_FALSE(report.arrivals.empty())
        << "confirmed, yet the reader got nothing while the server ran in time";
    // The late message may or may not have reached this reader (a client reader runs after us
    // even when we are late); the one in time came last.
    EXPECT_EQ(report.arrivals.back().bytes, inTime.bytes) << report.errors;
}

// A device open on a sink of the test's own, reporting to `reports`.
struct Rig {
    explicit Rig(DoneReports& reports) : sink(ZELTON_JACK_SINK_PROGRAM, ClientName("sink")) {
        if (!sink.Start(0, 20s)) {
            return;
        }
        device = JackOutputDevice::Open(
            client, sink.PortName(), "out",
            service::MakeCallbackTarget(&DoneReports::Callback, 0,
                                        reinterpret_cast<std::uintptr_t>(&reports),
                                        CALLBACK_FUNCTION),
            opened);
    }
    [[nodiscard]] jack_port_t* Port() const {
        return jack_port_by_name(client.Raw(), (client.PortPrefix() + "out").c_str());
    }
    // Hands `messages` over as one paced run of `pauseMs`.
    void Run(std::vector<std::unique_ptr<Message>>& messages, std::uint32_t pauseMs) {
        MIDIPACE begin;
        begin.mode = MIDIPACE::Mode::BeginRun;
        ASSERT_EQ(device->Pause(pauseMs * 1000U, &begin), MMSYSERR_NOERROR);
        for (const auto& message : messages) {
            ASSERT_EQ(device->Prepare(message->header), MMSYSERR_NOERROR);
            ASSERT_EQ(device->Queue(message->header), MMSYSERR_NOERROR);
        }
        MIDIPACE end;
        end.mode = MIDIPACE::Mode::EndRun;
        ASSERT_EQ(device->Pause(0, &end), MMSYSERR_NOERROR);
    }

    test::JackSink sink;
    JackClient client{ClientName("paced")};
    MMRESULT opened = MMSYSERR_ERROR;
    std::unique_ptr<JackOutputDevice> device;
};

std::vector<std::unique_ptr<Message>> Parameters(int count) {
    std::vector<std::unique_ptr<Message>> messages;
    for (int i = 0; i < count; ++i) {
        messages.push_back(std::make_unique<Message>(test::ConverterParameter(35 + i, i)));
    }
    return messages;
}

// Where a run's results first show a failure (results.size() when none), having checked that
// every message after it was left unsent.
std::size_t FirstFailure(const std::vector<MMRESULT>& results) {
    std::size_t first = 0;
    while (first < results.size() && results[first] == MMSYSERR_NOERROR) {
        ++first;
    }
    for (std::size_t i = first + 1; i < results.size(); ++i) {
        EXPECT_EQ(results[i], MIDIERR_NOTSENT) << "message " << i << " after a failed one";
    }
    return first;
}

TEST(JackOutputDevice, APacedRunGoesOneMessageACycleEachThePauseAfterTheOneBefore) {
    DoneReports reports;
    Rig rig(reports);
    ASSERT_EQ(rig.opened, MMSYSERR_NOERROR);
    constexpr int kCount = 17;
    auto messages = Parameters(kCount);
    rig.Run(messages, 5);
    ASSERT_TRUE(reports.Await(kCount));
    const std::vector<MMRESULT> results = reports.Results();
    const std::size_t failed = FirstFailure(results);
    // Confirmed means in place for the readers of its cycle, which may run a moment later.
    const test::SinkReport report = rig.sink.Collect(failed, 1s);
    const unsigned period = rig.sink.Period();
    if (failed < results.size()) {
        // Our client may be descheduled in any cycle on a busy machine; the server then reports
        // the xrun, and only then is the run excused.
        ASSERT_EQ(results[failed], MIDIERR_UNCONFIRMED);
        ASSERT_TRUE(test::RanLate(report)) << "message " << failed << " unconfirmed";
        std::printf("APacedRunGoesOneMessageACycle...: excused: message %zu unconfirmed with %zu "
                    "xruns\n",
                    failed, report.xrunFrames.size());
        return;
    }
    std::vector<test::Bytes> expected;
    for (const auto& message : messages) {
        expected.push_back(message->bytes);
    }
    const test::Delivery delivery = test::CheckDelivery(expected, report, period);
    EXPECT_TRUE(delivery.faults.empty()) << delivery.FaultText() << report.errors;
    delivery.PrintExcused("APacedRunGoesOneMessageACycleEachThePauseAfterTheOneBefore");
    // 5 ms and a frame; one period where that is longer, as each message waits for a cycle of
    // its own. A longer gap only where the server ran late or left the sink out.
    const std::uint32_t pause = rig.sink.Rate() * 5 / 1000 + 1;
    const std::uint32_t step = std::max(pause, period);
    for (std::size_t i = 1; i < report.arrivals.size(); ++i) {
        const std::uint32_t from = report.arrivals[i - 1].frame;
        const std::uint32_t to = report.arrivals[i].frame;
        if (to - from < pause) {
            // Only where the message before reached the sink a cycle late, the server running
            // late then: this one still came a whole pause after it was due, two pauses after
            // the one before that.
            const std::uint32_t before = i >= 2 ? report.arrivals[i - 2].frame : from;
            const bool late =
                i >= 2 && to - before >= 2 * pause &&
                (test::XrunBetween(report.xrunFrames, before, to,
                                   test::kXrunSlackPeriods * period) ||
                 (test::OnPipeWire() && test::LeftOutBetween(report, before, to, period)));
            EXPECT_TRUE(late) << "a gap of " << to - from << " frames before arrival " << i
                              << ", under the pause of " << pause;
            if (late) {
                std::printf("APacedRunGoesOneMessageACycle...: excused: a gap of %u frames "
                            "before arrival %zu, the one before it late with the server\n",
                            to - from, i);
            }
            continue;
        }
        if (to - from != step) {
            const bool excused =
                test::XrunBetween(report.xrunFrames, from, to, test::kXrunSlackPeriods * period) ||
                (test::OnPipeWire() && test::LeftOutBetween(report, from, to, period));
            EXPECT_TRUE(excused) << "a gap of " << to - from << " frames before arrival " << i
                                 << ", not " << step << " (period " << period << ")";
            if (excused) {
                std::printf("APacedRunGoesOneMessageACycle...: excused: a gap of %u frames "
                            "before arrival %zu, with an xrun or a cycle without the sink "
                            "between\n",
                            to - from, i);
            }
        }
    }
}

TEST(JackOutputDevice, APacedRunStopsAtAMessageThatWasNotConfirmed) {
    DoneReports reports;
    Rig rig(reports);
    ASSERT_EQ(rig.opened, MMSYSERR_NOERROR);
    LateAtMessage late(rig.Port(), rig.client.SampleRate(), 3);
    ASSERT_TRUE(rig.client.AddProcessor(late));
    constexpr int kCount = 6;
    auto messages = Parameters(kCount);
    rig.Run(messages, 5);
    ASSERT_TRUE(reports.Await(kCount));
    rig.client.RemoveProcessor(late);
    const std::vector<MMRESULT> results = reports.Results();
    const std::size_t failed = FirstFailure(results);
    ASSERT_LT(failed, results.size()) << "the late cycle's message was reported sent";
    EXPECT_EQ(results[failed], MIDIERR_UNCONFIRMED);
    const test::SinkReport report = rig.sink.Collect(failed + 1, 1s);
    if (failed < 2) {
        ASSERT_TRUE(test::RanLate(report)) << "message " << failed << " unconfirmed";
        std::printf("APacedRunStopsAtAMessageThatWasNotConfirmed: excused: message %zu "
                    "unconfirmed with %zu xruns\n",
                    failed, report.xrunFrames.size());
    } else {
        EXPECT_EQ(failed, 2U);
    }
    // What arrived is the run's start, in order; nothing after the unconfirmed one was written.
    ASSERT_LE(report.arrivals.size(), failed + 1) << report.errors;
    for (std::size_t i = 0; i < report.arrivals.size(); ++i) {
        EXPECT_EQ(report.arrivals[i].bytes, messages[i]->bytes) << "arrival " << i;
    }
}

} // namespace
} // namespace zelton::midi::jack
