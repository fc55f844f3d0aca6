// The output port's paced run: on a device that paces by itself every message is handed over at
// once, the caller hears of each as it is confirmed, and a message that was not confirmed stops
// the run there with its own text, once every message of the run is back; on a device that does
// not, nothing is sent and the caller paces as before.

#include "midi/MidiOutput.h"
#include "midi/service/HeaderRules.h"
#include "midi/virtual/VirtualMidiService.h"

#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace zelton::midi {
namespace {

using namespace std::chrono_literals;

// One output device that paces runs by itself, as the JACK device does: it reports each long
// message done from a thread of its own, in order, a millisecond apart, with the result scripted
// for it (sent unless told otherwise); after a failed one, the rest of its run comes back
// MIDIERR_NOTSENT. It records what it was asked, in order.
class PacingService final : public MidiService {
public:
    // Starts the reporter thread as soon as the service is built, so long messages queued at any
    // later point are picked up without further setup.
    PacingService() : reporter_([this] { Report(); }) {}
    // Sets `stop_` under the mutex before notifying, so the reporter's wait predicate sees it and
    // cannot miss the wake; then joins before the members the thread uses are destroyed.
    ~PacingService() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        reporter_.join();
    }

    // The message queued as number `index` (from 0) is reported with `result`.
    void ScriptResult(std::size_t index, MMRESULT result) { scripted_[index] = result; }
    // Returns a copy taken under the lock, because the reporter thread and the port's calls append
    // to `asked_` concurrently.
    [[nodiscard]] std::vector<std::string> Asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    // Read under the lock; the first test calls it from inside the count callback to check that
    // the device reported a message before the port counted it.
    [[nodiscard]] std::size_t Reported() {
        std::lock_guard lock(mutex_);
        return reported_;
    }

    // Exactly one output device and no inputs; every input call below refuses, so only the output
    // path is exercised.
    std::uint32_t midiOutGetNumDevs() override { return 1; }
    MMRESULT midiOutGetDevCaps(std::uint32_t, MIDIOUTCAPS* caps, std::uint32_t) override {
        *caps = MIDIOUTCAPS{};
        CopyDeviceName("Zelton", caps->szPname);
        return MMSYSERR_NOERROR;
    }
    // Keeps the callback and instance so the reporter thread can deliver MOM_DONE for each header.
    MMRESULT midiOutOpen(HMIDIOUT* handle, std::uint32_t, MidiCallbackProc callback,
                         std::uintptr_t instance, std::uint32_t) override {
        callback_ = callback;
        instance_ = instance;
        *handle = HMIDIOUT{1};
        return MMSYSERR_NOERROR;
    }
    MMRESULT midiOutShortMsg(HMIDIOUT, std::uint32_t) override { return MMSYSERR_NOERROR; }
    MMRESULT midiOutPrepareHeader(HMIDIOUT, MIDIHDR* header, std::uint32_t) override {
        std::lock_guard lock(mutex_);
        service::MarkPrepared(*header);
        return MMSYSERR_NOERROR;
    }
    // The first long message of a run is not chained and later ones are, so a failure only forces
    // NOTSENT on messages that follow it within the same run. For example, after BeginRun the
    // flags go first (chained false, runStarted_ becomes true), then second (chained true).
    // Outside a run nothing is chained.
    MMRESULT midiOutLongMsg(HMIDIOUT, MIDIHDR* header, std::uint32_t) override {
        std::lock_guard lock(mutex_);
        service::MarkQueued(*header);
        queue_.push_back({header, inRun_ && runStarted_});
        runStarted_ = runStarted_ || inRun_;
        asked_.push_back("long");
        changed_.notify_all();
        return MMSYSERR_NOERROR;
    }
    MMRESULT midiOutUnprepareHeader(HMIDIOUT, MIDIHDR* header, std::uint32_t) override {
        std::lock_guard lock(mutex_);
        return service::Unprepare(*header);
    }
    // BeginRun and EndRun only record the request and switch run state. Any other mode is
    // AfterLast, which blocks until the queue is empty and no callback is in progress, then
    // reports a zero lead from now.
    MMRESULT midiOutPause(HMIDIOUT, std::uint32_t microseconds, MIDIPACE* pace) override {
        std::unique_lock lock(mutex_);
        switch (pace->mode) {
        case MIDIPACE::Mode::BeginRun:
            asked_.push_back("begin run " + std::to_string(microseconds));
            inRun_ = true;
            runStarted_ = false;
            return MMSYSERR_NOERROR;
        case MIDIPACE::Mode::EndRun:
            asked_.push_back("end run");
            inRun_ = false;
            return MMSYSERR_NOERROR;
        case MIDIPACE::Mode::AfterLast:
            break;
        }
        asked_.push_back("pause " + std::to_string(microseconds));
        // Waiting on `reporting_` as well covers the gap after a header is popped but before its
        // callback has returned.
        changed_.wait(lock, [&] { return queue_.empty() && !reporting_; });
        pace->left = std::chrono::steady_clock::now();
        pace->lead = std::chrono::microseconds(0);
        return MMSYSERR_NOERROR;
    }
    MMRESULT midiOutClose(HMIDIOUT) override { return MMSYSERR_NOERROR; }
    MMRESULT midiOutGetErrorText(MMRESULT error, char* text, std::uint32_t size) override {
        return CopyServiceErrorText(error, text, size);
    }
    std::uint32_t midiInGetNumDevs() override { return 0; }
    MMRESULT midiInGetDevCaps(std::uint32_t, MIDIINCAPS*, std::uint32_t) override {
        return MMSYSERR_BADDEVICEID;
    }
    MMRESULT midiInOpen(HMIDIIN*, std::uint32_t, MidiCallbackProc, std::uintptr_t,
                        std::uint32_t) override {
        return MMSYSERR_BADDEVICEID;
    }
    MMRESULT midiInPrepareHeader(HMIDIIN, MIDIHDR*, std::uint32_t) override {
        return MMSYSERR_INVALHANDLE;
    }
    MMRESULT midiInAddBuffer(HMIDIIN, MIDIHDR*, std::uint32_t) override {
        return MMSYSERR_INVALHANDLE;
    }
    MMRESULT midiInStart(HMIDIIN) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT midiInReset(HMIDIIN) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT midiInUnprepareHeader(HMIDIIN, MIDIHDR*, std::uint32_t) override {
        return MMSYSERR_INVALHANDLE;
    }
    MMRESULT midiInGetDropped(HMIDIIN, MIDIINDROPPED*, std::uint32_t) override {
        return MMSYSERR_INVALHANDLE;
    }
    MMRESULT midiInClose(HMIDIIN) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT midiInGetErrorText(MMRESULT error, char* text, std::uint32_t size) override {
        return CopyServiceErrorText(error, text, size);
    }

private:
    // One queued header, plus whether it belongs to a run already under way.
    struct Queued {
        MIDIHDR* header;
        bool chained;
    };

    // Reports queued headers strictly in order, one per millisecond, on this thread. `broken`
    // carries the previous result forward, so once a message fails, the rest of its run cascades
    // to NOTSENT; a message that starts a new run resets it.
    void Report() {
        std::unique_lock lock(mutex_);
        bool broken = false;
        for (;;) {
            // `stop_` is checked first, so headers still queued at destruction are never reported.
            changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_) {
                return;
            }
            const Queued next = queue_.front();
            queue_.pop_front();
            reporting_ = true;
            // The lock is released during the sleep, so the port can keep queuing long messages
            // while a report is pending; that is what lets a whole run be handed over at once.
            lock.unlock();
            std::this_thread::sleep_for(1ms);
            lock.lock();
            MMRESULT result = MMSYSERR_NOERROR;
            if (next.chained && broken) {
                result = MIDIERR_NOTSENT;
            } else if (const auto found = scripted_.find(counted_); found != scripted_.end()) {
                result = found->second;
            }
            // `counted_` advances for forced NOTSENT results too, which keeps script indices equal
            // to queue positions.
            ++counted_;
            broken = result != MMSYSERR_NOERROR;
            next.header->dwResult = result;
            service::MarkDone(*next.header);
            ++reported_;
            // The callback runs without the lock, so the port may call back into the service (for
            // example to unprepare the header) without deadlocking on `mutex_`.
            lock.unlock();
            callback_(1, MOM_DONE, instance_, reinterpret_cast<std::uintptr_t>(next.header), 0);
            lock.lock();
            // Cleared only after the callback returns, then notified so a waiting AfterLast pause
            // can proceed.
            reporting_ = false;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Queued> queue_;
    std::map<std::size_t, MMRESULT> scripted_;
    std::vector<std::string> asked_;
    std::size_t counted_ = 0;
    std::size_t reported_ = 0;
    bool inRun_ = false;
    bool runStarted_ = false;
    bool reporting_ = false;
    bool stop_ = false;
    MidiCallbackProc callback_ = nullptr;
    std::uintptr_t instance_ = 0;
    std::thread reporter_;
};

// Seventeen preset byte messages, each built with its index passed as both of the last two
// arguments, giving a run long enough to overlap reports with sends.
std::vector<protocol::ConverterMessage> Preset() {
    std::vector<protocol::ConverterMessage> messages;
    for (int i = 0; i < 17; ++i) {
        messages.push_back(protocol::BuildPresetByteMessage(0, i, i));
    }
    return messages;
}

class PacedRunTest : public ::testing::Test {
protected:
    // A failure box is recorded rather than shown, so the tests can assert that a failed run
    // raises an error instead of producing boxes.
    void SetUp() override {
        port_.SetProductName("Zelton");
        ASSERT_TRUE(port_.Open());
        port_.OnSendFailure = [this](const std::string& text) { boxes_.push_back(text); };
    }

    PacingService service_;
    TMidiOutput port_{service_};
    std::vector<std::string> boxes_;
};

TEST_F(PacedRunTest, EveryMessageIsHandedOverAtOnceAndCountedAsItIsConfirmed) {
    std::vector<std::size_t> counted;
    std::vector<std::size_t> reportedThen;
    // A pace of 5 reaches the device as "begin run 5000" in the expected trace, and no AfterLast
    // pause appears in it.
    ASSERT_TRUE(port_.PutPacedRun(Preset(), 5, [&](std::size_t sent) {
        counted.push_back(sent);
        reportedThen.push_back(service_.Reported());
    }));

    std::vector<std::string> expected = {"begin run 5000"};
    expected.insert(expected.end(), 17, "long");
    expected.push_back("end run");
    EXPECT_EQ(service_.Asked(), expected);
    ASSERT_EQ(counted.size(), 17U);
    for (std::size_t i = 0; i < counted.size(); ++i) {
        EXPECT_EQ(counted[i], i + 1);
        // Never counted before the device reported it.
        EXPECT_GE(reportedThen[i], i + 1) << "message " << i;
    }
    EXPECT_EQ(port_.PendingLongMessages(), 0U);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(PacedRunTest, AMessageNotConfirmedStopsTheRunWithItsTextOnceAllAreBack) {
    // Index 2 is the third message. The first two are confirmed and counted as 1 and 2; messages 3
    // through 16 are chained after the failure and come back NOTSENT.
    service_.ScriptResult(2, MIDIERR_UNCONFIRMED);
    std::vector<std::size_t> counted;
    std::string raised;
    try {
        static_cast<void>(
            port_.PutPacedRun(Preset(), 5, [&](std::size_t sent) { counted.push_back(sent); }));
    } catch (const EmidioutputError& error) {
        raised = error.what();
    }
    EXPECT_EQ(raised, ServiceErrorText(MIDIERR_UNCONFIRMED));
    EXPECT_EQ(counted, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(port_.LastResult(), MIDIERR_UNCONFIRMED);
    // Every copy is back, and the messages not sent after it make no box of their own, now or
    // at the next call.
    EXPECT_EQ(port_.PendingLongMessages(), 0U);
    // Zero means no notices from the NOTSENT reports were left for a later drain.
    EXPECT_EQ(port_.ProcessNotices(), 0U);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_NO_THROW(port_.PutShort(0xCF, 0x02, 0));
    EXPECT_TRUE(port_.Close());
}

// VirtualMidiService does not pace runs by itself, so PutPacedRun refuses both on a closed port
// and on an open one, and puts nothing on the wire.
TEST(PacedRun, ADeviceThatDoesNotPaceByItselfGetsNothing) {
    VirtualMidiService service;
    const int device = service.AddOutputDevice("Zelton");
    TMidiOutput port(service);
    EXPECT_FALSE(port.PutPacedRun(Preset(), 5, {})) << "on a closed port";
    port.SetProductName("Zelton");
    ASSERT_TRUE(port.Open());
    EXPECT_FALSE(port.PutPacedRun(Preset(), 5, {}));
    EXPECT_EQ(port.PendingLongMessages(), 0U);
    EXPECT_TRUE(service.WireMessages(device).empty());
    EXPECT_TRUE(port.Close());
}

} // namespace
} // namespace zelton::midi
