// The output and input ports over the system MIDI service, talking to JACK clients of other
// processes: what they list, what the mapper opens, and what arrives in each direction.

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
using Bytes = std::vector<std::uint8_t>;
namespace jack = zelton::test;

QString ClientName(const char* role) {
    return QString("zelton-%1-%2").arg(role).arg(::getpid());
}

std::string OwnClientPrefix() {
    return "zelton-" + std::to_string(::getpid()) + " ";
}

class PortsThroughJack : public ::testing::Test {
protected:
    // JACK only: what a machine without an ALSA sequencer (this one, CI) has.
    RtMidiService service_{{"", false, true}};
};

// A JACK server that runs late (an xrun, common for a non-realtime server on a busy machine)
// may drop the MIDI events of that cycle. A run that lost a message proves nothing and is done
// again; what arrives must be right every time.
constexpr int kAttempts = 5;

TEST_F(PortsThroughJack, InputStoresWhatAJackClientPlays) {
    jack::JackSource source(ZELTON_JACK_SOURCE_PROGRAM, ClientName("source"));
    ASSERT_TRUE(source.Start(20s));
    const Bytes parameter = {0xF0, 0x70, 0x7D, 0x00, 0x2E, 0x01, 0x08, 0xF7};

    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        SCOPED_TRACE(attempt);
        TMidiInput input(service_);
        input.SetProductName(source.PortName());
        input.SetSysexBufferCount(3);
        input.SetSysexBufferSize(16);
        input.Open();
        ASSERT_EQ(input.State(), kPortOpen) << input.ErrorText(input.Error());
        input.Start();

        ASSERT_TRUE(source.Send("90 3C 64", 10s));
        ASSERT_TRUE(source.Send("F8", 10s)); // timing clock: never stored
        ASSERT_TRUE(source.Send("F0 70 7D 00 2E 01 08 F7", 10s));
        // 20 bytes: the first receive buffer left takes 16, the next one the rest.
        ASSERT_TRUE(
            source.Send("F0 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 F7", 10s));
        ASSERT_TRUE(source.Send("FE", 10s)); // active sensing: never stored
        ASSERT_TRUE(source.Send("80 3C 00", 10s));
        if (!test::ProcessEventsUntil([&] { return input.MessageCount() >= 5; }, 3s)) {
            std::printf("attempt %d: %d of 5 records; playing again\n", attempt,
                        input.MessageCount());
            continue;
        }

        const EventBuffer* buffer = input.Buffer();
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffer->EventCount(), 5);
        EXPECT_EQ(buffer->Event(0).shortMessage, 0x643C90U);
        EXPECT_EQ(buffer->Event(0).header, 0U);
        const auto bytes = [&](std::uint16_t index) {
            const auto data = input.LongData(buffer->Event(index));
            return Bytes(data.begin(), data.end());
        };
        EXPECT_EQ(bytes(1), parameter);
        EXPECT_EQ(bytes(2).size(), 16U);
        EXPECT_EQ(bytes(3), (Bytes{0x10, 0x11, 0x12, 0xF7}));
        EXPECT_EQ(buffer->Event(4).shortMessage, 0x003C80U);
        for (std::uint16_t i = 1; i < 5; ++i) {
            EXPECT_LE(buffer->Event(i - 1).timestamp, buffer->Event(i).timestamp);
        }
        EXPECT_NO_THROW(input.Close());
        EXPECT_EQ(input.State(), kPortClosed);
        return;
    }
    FAIL() << "a message was lost in every attempt";
}

TEST_F(PortsThroughJack, OwnPortsAreNoDevicesAndTheMapperOpensTheFirstOutput) {
    jack::JackSource source(ZELTON_JACK_SOURCE_PROGRAM, ClientName("source"));
    ASSERT_TRUE(source.Start(20s));
    // Our own input port now exists in the JACK graph; it must not be offered as an output.
    TMidiInput input(service_);
    input.SetProductName(source.PortName());
    input.Open();
    ASSERT_EQ(input.State(), kPortOpen);
    const Bytes parameter = {0xF0, 0x70, 0x7D, 0x00, 0x2E, 0x01, 0x08, 0xF7};

    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        SCOPED_TRACE(attempt);
        jack::JackSink sink(ZELTON_JACK_SINK_PROGRAM, ClientName("sink"));
        ASSERT_TRUE(sink.Start(2, 20s));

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
        output.PutShort(0xBF, 0x1F, 0x01);
        output.PutLong(parameter.data(), 8);
        EXPECT_TRUE(output.Close()); // waits for the long message's done report
        EXPECT_EQ(output.PendingLongMessages(), 0U);

        const jack::SinkReport report = sink.Finish(3s);
        if (report.arrivals.size() < 2) {
            std::printf("attempt %d: %zu of 2 messages arrived; sending again\n", attempt,
                        report.arrivals.size());
            continue;
        }
        ASSERT_EQ(report.arrivals.size(), 2U) << report.errors;
        EXPECT_EQ(report.arrivals[0].bytes, (Bytes{0xBF, 0x1F, 0x01}));
        EXPECT_EQ(report.arrivals[1].bytes, parameter);
        input.Close();
        return;
    }
    FAIL() << "a message was lost in every attempt";
}

TEST_F(PortsThroughJack, ADeviceThatWentAwayCannotBeOpened) {
    std::string name;
    {
        jack::JackSink sink(ZELTON_JACK_SINK_PROGRAM, ClientName("gone"));
        ASSERT_TRUE(sink.Start(0, 20s));
        name = sink.PortName();
        TMidiOutput output(service_);
        output.SetProductName(name);
        static_cast<void>(sink.Finish(10s));
        // Listed a moment ago, gone now.
        EXPECT_FALSE(output.Open());
        EXPECT_EQ(output.LastResult(), MIDIERR_NODEVICE);
    }
    TMidiOutput output(service_);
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
