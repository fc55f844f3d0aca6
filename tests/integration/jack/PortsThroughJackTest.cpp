// The output and input ports over the system MIDI service, talking to JACK clients of other
// processes: what they list, what the mapper opens, and what arrives in each direction. What
// arrives is judged by the rule of JackTestSupport.h: no retries.

#include "EventLoop.h"
#include "JackTestSupport.h"
#include "midi/MidiInput.h"
#include "midi/MidiOutput.h"
#include "midi/rtmidi/RtMidiService.h"

#include <QCoreApplication>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zelton::midi {
namespace {

using namespace std::chrono_literals;
using zelton::test::Bytes;
namespace jack = zelton::test;

std::string ClientName(const char* role) {
    return "zelton-" + std::string(role) + "-" + std::to_string(::getpid());
}

std::string OwnClientPrefix() {
    return "zelton-" + std::to_string(::getpid()) + " ";
}

class PortsThroughJack : public ::testing::Test {
protected:
    // JACK only: what a machine without an ALSA sequencer (this one, CI) has.
    RtMidiService service_{{"", false, true}};
};

// The played messages as the input port stored them: a short record is its bytes, consecutive
// long records are one System Exclusive message up to its F7.
std::vector<Bytes> StoredMessages(const TMidiInput& input) {
    std::vector<Bytes> messages;
    const EventBuffer* buffer = input.Buffer();
    Bytes sysex;
    for (std::uint16_t i = 0; buffer != nullptr && i < buffer->EventCount(); ++i) {
        const BufferedEvent& event = buffer->Event(i);
        if (event.header == 0) {
            const std::uint32_t packed = event.shortMessage;
            messages.push_back({static_cast<std::uint8_t>(packed),
                                static_cast<std::uint8_t>(packed >> 8),
                                static_cast<std::uint8_t>(packed >> 16)});
            continue;
        }
        const auto data = input.LongData(event);
        sysex.insert(sysex.end(), data.begin(), data.end());
        if (!sysex.empty() && sysex.back() == 0xF7) {
            messages.push_back(std::move(sysex));
            sysex.clear();
        }
    }
    return messages;
}

TEST_F(PortsThroughJack, InputStoresWhatAJackClientPlays) {
    jack::JackSource source(ZELTON_JACK_SOURCE_PROGRAM, ClientName("source"));
    ASSERT_TRUE(source.Start(20s));
    ASSERT_TRUE(jack::AwaitListing(service_, source.PortName(), false));
    TMidiInput input(service_);
    input.SetProductName(source.PortName());
    input.SetSysexBufferCount(3);
    input.SetSysexBufferSize(16);
    input.Open();
    ASSERT_EQ(input.State(), kPortOpen) << input.ErrorText(input.Error());
    input.Start();

    const Bytes noteOn = {0x90, 0x3C, 0x64};
    const Bytes parameter = {0xF0, 0x70, 0x7D, 0x00, 0x2E, 0x01, 0x08, 0xF7};
    // 20 bytes: the first receive buffer left takes 16, the next one the rest.
    const Bytes longer = {0xF0, 1,  2,  3,  4,  5,  6,  7,  8,  9,
                          10,   11, 12, 13, 14, 15, 16, 17, 18, 0xF7};
    const Bytes noteOff = {0x80, 0x3C, 0x00};
    // Timing clock and active sensing are played too, and never stored.
    const std::vector<Bytes> played = {noteOn, {0xF8}, parameter, longer, {0xFE}, noteOff};
    std::vector<std::uint32_t> sentFrames;
    for (const Bytes& message : played) {
        const auto frame = source.Send(jack::Hex(message), 10s);
        ASSERT_TRUE(frame.has_value());
        if (message.size() > 1) {
            sentFrames.push_back(*frame);
        }
    }
    test::ProcessEventsUntil([&] { return input.MessageCount() >= 5; }, 3s);
    const auto xruns = source.Xruns(10s);
    ASSERT_TRUE(xruns.has_value());

    const std::vector<Bytes> expected = {noteOn, parameter, longer, noteOff};
    const jack::Delivery delivery =
        jack::CheckDelivery(expected, StoredMessages(input), {}, sentFrames, *xruns,
                            jack::kXrunSlackPeriods * source.Period());
    ASSERT_TRUE(delivery.faults.empty()) << delivery.FaultText();
    delivery.PrintExcused("InputStoresWhatAJackClientPlays");
    if (delivery.excused.empty()) {
        const EventBuffer* buffer = input.Buffer();
        ASSERT_EQ(buffer->EventCount(), 5);
        EXPECT_EQ(buffer->Event(0).shortMessage, 0x643C90U);
        EXPECT_EQ(buffer->Event(0).header, 0U);
        EXPECT_EQ(input.LongData(buffer->Event(2)).size(), 16U);
        EXPECT_EQ(input.LongData(buffer->Event(3)).size(), 4U);
        EXPECT_EQ(buffer->Event(4).shortMessage, 0x003C80U);
        for (std::uint16_t i = 1; i < 5; ++i) {
            EXPECT_LE(buffer->Event(i - 1).timestamp, buffer->Event(i).timestamp);
        }
    }
    EXPECT_NO_THROW(input.Close());
    EXPECT_EQ(input.State(), kPortClosed);
}

TEST_F(PortsThroughJack, OwnPortsAreNoDevicesAndTheMapperOpensTheFirstOutput) {
    jack::JackSource source(ZELTON_JACK_SOURCE_PROGRAM, ClientName("source"));
    ASSERT_TRUE(source.Start(20s));
    ASSERT_TRUE(jack::AwaitListing(service_, source.PortName(), false));
    // Our own input port now exists in the JACK graph; it must not be offered as an output.
    TMidiInput input(service_);
    input.SetProductName(source.PortName());
    input.Open();
    ASSERT_EQ(input.State(), kPortOpen);
    const Bytes parameter = {0xF0, 0x70, 0x7D, 0x00, 0x2E, 0x01, 0x08, 0xF7};

    jack::JackSink sink(ZELTON_JACK_SINK_PROGRAM, ClientName("sink"));
    ASSERT_TRUE(sink.Start(2, 20s));
    ASSERT_TRUE(jack::AwaitListing(service_, sink.PortName(), true));
    TMidiOutput output(service_);
    const std::uint32_t count = service_.midiOutGetNumDevs();
    std::vector<std::string> names;
    for (std::uint32_t id = 0; id < count; ++id) {
        output.SetDeviceID(static_cast<int>(id));
        names.push_back(output.ProductName());
        EXPECT_NE(output.ProductName().rfind(OwnClientPrefix(), 0), 0U) << output.ProductName();
    }
    // The dummy driver has no MIDI ports: the sink's is the only output device.
    ASSERT_EQ(names, std::vector<std::string>{sink.PortName()});

    output.SetDeviceID(-1);
    ASSERT_TRUE(output.Open()) << output.ErrorText(output.LastResult());
    std::string failed;
    try {
        output.PutShort(0xBF, 0x1F, 0x01);
        output.PutLong(parameter.data(), 8);
    } catch (const EmidioutputError& error) {
        failed = error.what();
    }
    EXPECT_TRUE(output.Close()); // waits for the long message's done report
    EXPECT_EQ(output.PendingLongMessages(), 0U);

    const jack::SinkReport report = sink.Finish(3s);
    if (!failed.empty()) {
        // Only a message the service could not confirm while the server ran late is excused.
        ASSERT_EQ(failed, output.ErrorText(MIDIERR_UNCONFIRMED));
        ASSERT_TRUE(jack::RanLate(report)) << "unconfirmed while the server ran in time";
        std::printf("OwnPortsAreNoDevicesAndTheMapperOpensTheFirstOutput: excused: a send was "
                    "unconfirmed with %zu xruns\n",
                    report.xrunFrames.size());
        input.Close();
        return;
    }
    const jack::Delivery delivery =
        jack::CheckDelivery({{0xBF, 0x1F, 0x01}, parameter}, report, sink.Period());
    EXPECT_TRUE(delivery.faults.empty()) << delivery.FaultText() << report.errors;
    delivery.PrintExcused("OwnPortsAreNoDevicesAndTheMapperOpensTheFirstOutput");
    input.Close();
}

TEST_F(PortsThroughJack, ADeviceThatWentAwayCannotBeOpened) {
    std::string name;
    {
        jack::JackSink sink(ZELTON_JACK_SINK_PROGRAM, ClientName("gone"));
        ASSERT_TRUE(sink.Start(0, 20s));
        name = sink.PortName();
        ASSERT_TRUE(jack::AwaitListing(service_, name, true));
        TMidiOutput output(service_);
        output.SetProductName(name);
        static_cast<void>(sink.Finish(10s));
        // Listed a moment ago, gone now.
        EXPECT_FALSE(output.Open());
        EXPECT_EQ(output.LastResult(), MIDIERR_NODEVICE);
    }
    TMidiOutput output(service_);
    EXPECT_TRUE(jack::AwaitListing(service_, name, true, false));
    try {
        output.SetProductName(name);
        ADD_FAILURE() << "a port that went away is still listed";
    } catch (const EmidioutputError& error) {
        EXPECT_EQ(std::string(error.what()), "MIDI output Device " + name + " not installed");
    }
}

} // namespace
} // namespace zelton::midi

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
