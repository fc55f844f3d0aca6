// What an output port tells its watch (the editor's MIDI monitor): every message it is handed,
// with its bytes and device, and then what became of it, from the port's own reports.

#include "EventLoop.h"
#include "midi/MidiOutput.h"
#include "midi/PortTexts.h"
#include "midi/virtual/VirtualMidiService.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelton::midi {
namespace {

using test::ProcessEventsUntil;
using Bytes = std::vector<std::uint8_t>;
using Call = VirtualMidiService::Call;

const Bytes kDivider = {0xF0, 0x70, 0x7D, 0x00, 0x2E, 0x01, 0x08, 0xF7};

struct Watched {
    Bytes bytes;
    std::string device;
    bool settled = false;
    MMRESULT result = MMSYSERR_NOERROR;
    std::string text;
};

class RecordingWatch final : public OutputWatch {
public:
    std::uint64_t Handed(std::span<const std::uint8_t> bytes, const std::string& device) override {
        Watched watched;
        watched.bytes.assign(bytes.begin(), bytes.end());
        watched.device = device;
        messages.push_back(watched);
        return messages.size(); // numbers from 1
    }
    void Settled(std::uint64_t message, MMRESULT result, const std::string& text) override {
        Watched& watched = messages.at(message - 1);
        EXPECT_FALSE(watched.settled) << "message " << message << " settled twice";
        watched.settled = true;
        watched.result = result;
        watched.text = text;
    }
    std::vector<Watched> messages;
};

class OutputWatchTest : public ::testing::Test {
protected:
    OutputWatchTest() {
        device_ = service_.AddOutputDevice("Zelton MIDI");
        port_.SetWatch(&watch_);
    }
    ~OutputWatchTest() override { port_.SetWatch(nullptr); }

    void Open() {
        port_.SetProductName("Zelton MIDI");
        ASSERT_TRUE(port_.Open());
    }
    bool AllSettled() const {
        for (const Watched& watched : watch_.messages) {
            if (!watched.settled) {
                return false;
            }
        }
        return true;
    }

    VirtualMidiService service_;
    int device_ = 0;
    RecordingWatch watch_;
    TMidiOutput port_{service_};
};

TEST_F(OutputWatchTest, SentMessagesAreSettledAsSentWithTheirBytesAsOnTheWire) {
    Open();
    port_.PutLong(kDivider.data(), static_cast<std::uint16_t>(kDivider.size()));
    port_.PutShort(0xCF, 0x02, 0x00); // a program change: two bytes on the wire
    port_.PutShort(0xBF, 0x1F, 0x01);
    ASSERT_TRUE(ProcessEventsUntil([&] { return AllSettled(); }));
    ASSERT_EQ(watch_.messages.size(), 3u);
    EXPECT_EQ(watch_.messages[0].bytes, kDivider);
    EXPECT_EQ(watch_.messages[1].bytes, (Bytes{0xCF, 0x02}));
    EXPECT_EQ(watch_.messages[2].bytes, (Bytes{0xBF, 0x1F, 0x01}));
    for (const Watched& watched : watch_.messages) {
        EXPECT_EQ(watched.device, "Zelton MIDI");
        EXPECT_EQ(watched.result, MMSYSERR_NOERROR);
        EXPECT_EQ(watched.text, "");
    }
    EXPECT_EQ(service_.WireMessages(device_).size(), 3u);
}

// The long message is settled when its done report is handled, not when PutLong returns.
TEST_F(OutputWatchTest, ALongMessageWaitsForItsDoneReport) {
    Open();
    service_.HoldDoneReports(true);
    port_.PutLong(kDivider.data(), static_cast<std::uint16_t>(kDivider.size()));
    ASSERT_TRUE(service_.WaitIdle());
    test::ProcessPendingEvents();
    ASSERT_EQ(watch_.messages.size(), 1u);
    EXPECT_FALSE(watch_.messages[0].settled);
    service_.ReleaseDoneReports();
    EXPECT_TRUE(ProcessEventsUntil([&] { return AllSettled(); }));
    EXPECT_EQ(watch_.messages[0].result, MMSYSERR_NOERROR);
    service_.HoldDoneReports(false);
}

TEST_F(OutputWatchTest, ADoneReportThatCouldNotConfirmSettlesSo) {
    Open();
    port_.OnSendFailure = [](const std::string&) {};
    service_.ReportNextDoneAs(MIDIERR_UNCONFIRMED);
    port_.PutLong(kDivider.data(), static_cast<std::uint16_t>(kDivider.size()));
    ASSERT_TRUE(ProcessEventsUntil([&] { return AllSettled(); }));
    EXPECT_EQ(watch_.messages[0].result, MIDIERR_UNCONFIRMED);
    EXPECT_EQ(watch_.messages[0].text, port_.ErrorText(MIDIERR_UNCONFIRMED));
}

// A message the port refuses is settled as failed, with the text of the error the caller gets,
// before the call returns.
TEST_F(OutputWatchTest, RefusedMessagesAreSettledAsFailedWithTheRaisedText) {
    Open();
    service_.FailCall(Call::OutLongMsg, MIDIERR_NODEVICE, 0, 1);
    std::string raised;
    try {
        port_.PutLong(kDivider.data(), static_cast<std::uint16_t>(kDivider.size()));
    } catch (const EmidioutputError& error) {
        raised = error.what();
    }
    ASSERT_FALSE(raised.empty());
    ASSERT_EQ(watch_.messages.size(), 1u);
    EXPECT_TRUE(watch_.messages[0].settled);
    EXPECT_EQ(watch_.messages[0].result, MIDIERR_NODEVICE);
    EXPECT_EQ(watch_.messages[0].text, raised);

    ASSERT_TRUE(port_.Close());
    EXPECT_THROW(port_.PutShort(0xCF, 0x01, 0x00), EmidioutputError);
    ASSERT_EQ(watch_.messages.size(), 2u);
    EXPECT_TRUE(watch_.messages[1].settled);
    EXPECT_NE(watch_.messages[1].result, MMSYSERR_NOERROR);
    EXPECT_FALSE(watch_.messages[1].text.empty());
}

// A message the device still holds after the wire wait is late, not failed: its done report
// settles it once it went out.
TEST_F(OutputWatchTest, AMessageHeldPastTheWireWaitIsSettledByItsDoneReport) {
    Open();
    service_.StallWire(true);
    EXPECT_THROW(port_.PutLong(kDivider.data(), static_cast<std::uint16_t>(kDivider.size())),
                 EmidioutputError);
    ASSERT_EQ(watch_.messages.size(), 1u);
    EXPECT_FALSE(watch_.messages[0].settled);
    service_.StallWire(false);
    EXPECT_TRUE(ProcessEventsUntil([&] { return AllSettled(); }));
    EXPECT_EQ(watch_.messages[0].result, MMSYSERR_NOERROR);
}

TEST_F(OutputWatchTest, WithoutAWatchNothingIsTold) {
    Open();
    port_.SetWatch(nullptr);
    port_.PutShort(0xCF, 0x01, 0x00);
    EXPECT_TRUE(watch_.messages.empty());
}

} // namespace
} // namespace zelton::midi
