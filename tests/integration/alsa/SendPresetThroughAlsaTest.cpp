// zelton-preset ports and send through a real kernel sequencer: the converter, played by
// zelton-alsa-sink and by the cable of a raw MIDI device, must receive exactly the 17 messages
// of the preset, in order, at least 5 ms apart. Runs inside the test guest.
//
// The cable's times are the kernel's, taken on the clock of the sender's pauses as the driver
// passed each message on, so a busy machine can only make the gaps longer: no run is excused.
// (The sink's times come from a sequencer queue, which advances only at its timer's ticks, late
// ones included: they are shown, not judged.)

#include "AlsaTestSupport.h"
#include "ConverterPreset.h"
#include "JackTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zelton {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr int kMessages = test::kPresetMessages;
constexpr std::int64_t kPauseNs = 5000000;
constexpr const auto& kPreset = test::kSentPreset;

class SendPresetThroughAlsa : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::HasVirmidiCard())
            << "no kernel sequencer with the virmidi card: this test runs inside the guest";
        ASSERT_TRUE(directory_.isValid());
        file_ = directory_.filePath("preset.ZN3");
        QFile out(file_);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(reinterpret_cast<const char*>(kPreset.data()), kMessages), kMessages);
    }

    QTemporaryDir directory_;
    QString file_;
};

TEST_F(SendPresetThroughAlsa, PortsListsTheSequencersDevicesByName) {
    test::JackSink sink(ZELTON_ALSA_SINK_PROGRAM, "zelton-sink-" + std::to_string(::getpid()));
    ASSERT_TRUE(sink.Start(0, 20s));
    const auto ports = test::RunProgram(ZELTON_PRESET_PROGRAM, {"ports"}, 30s);
    ASSERT_EQ(ports.status, 0) << ports.err;
    EXPECT_EQ(ports.err, "");
    // Kernel ports first, in the order of their clients, then the sink; no address anywhere.
    const std::string expected = "0 Midi Through:Midi Through Port-0\n"
                                 "1 " +
                                 test::VirmidiPortName(0) +
                                 "\n"
                                 "2 " +
                                 test::VirmidiPortName(1) +
                                 "\n"
                                 "3 " +
                                 test::VirmidiPortName(2) +
                                 "\n"
                                 "4 " +
                                 test::VirmidiPortName(3) +
                                 "\n"
                                 "5 " +
                                 sink.PortName() + "\n";
    EXPECT_EQ(ports.out, expected);
    static_cast<void>(sink.Finish(5s));
}

TEST_F(SendPresetThroughAlsa, TheConverterGetsTheSeventeenMessagesInOrderPaced) {
    test::JackSink sink(ZELTON_ALSA_SINK_PROGRAM, "zelton-sink-" + std::to_string(::getpid()));
    // No count: the sink stays until the send is over, as a converter does (one that quit
    // right after the last message would make that send fail).
    ASSERT_TRUE(sink.Start(0, 20s));
    const auto send = test::RunProgram(
        ZELTON_PRESET_PROGRAM, {"send", file_.toStdString(), "--port", sink.PortName()}, 30s);
    const std::string clients = test::SequencerClients();
    const test::SinkReport report = sink.Finish(5s);
    ASSERT_EQ(send.status, 0) << send.err << clients << "sink: " << report.arrivals.size()
                              << " messages, " << (report.finished ? "ended" : "stopped") << "\n"
                              << report.errors;
    EXPECT_EQ(send.err, "");
    ASSERT_EQ(report.arrivals.size(), static_cast<std::size_t>(kMessages)) << report.errors;
    for (int i = 0; i < kMessages; ++i) {
        EXPECT_EQ(report.arrivals[static_cast<std::size_t>(i)].bytes,
                  test::ExpectedPresetMessage(i))
            << "message " << i;
    }
    std::printf("17 messages in order at the sink, within %.1f ms of its queue\n",
                (report.arrivals.back().frame - report.arrivals.front().frame) / 1000.0);
}

TEST_F(SendPresetThroughAlsa, ARawMidiDevicesCableCarriesThePresetPaced) {
    test::RawMidiDevice cable(0);
    ASSERT_TRUE(cable.IsOpen());
    const auto send = test::RunProgram(
        ZELTON_PRESET_PROGRAM,
        {"send", file_.toStdString(), "--port", test::VirmidiPortName(0), "--channel", "16"}, 30s);
    ASSERT_EQ(send.status, 0) << send.err;
    Bytes expected;
    for (int i = 0; i < kMessages; ++i) {
        const Bytes message = test::ExpectedPresetMessage(i, 15); // channel 16
        expected.insert(expected.end(), message.begin(), message.end());
    }

    const std::vector<test::CableArrival> arrivals = cable.ReadTimed(expected.size() + 1, 2s);
    Bytes bytes;
    std::vector<std::int64_t> starts; // when each message's F0 came
    for (const test::CableArrival& arrival : arrivals) {
        for (const std::uint8_t byte : arrival.bytes) {
            if (byte == 0xF0) {
                starts.push_back(arrival.nanoseconds);
            }
            bytes.push_back(byte);
        }
    }
    ASSERT_EQ(bytes, expected);
    ASSERT_EQ(starts.size(), static_cast<std::size_t>(kMessages));
    std::int64_t shortest = INT64_MAX;
    for (std::size_t i = 1; i < starts.size(); ++i) {
        shortest = std::min(shortest, starts[i] - starts[i - 1]);
    }
    EXPECT_GT(shortest, kPauseNs);
    std::printf("17 messages in order on the cable; span %.2f ms, shortest gap %.3f ms\n",
                (starts.back() - starts.front()) / 1e6, shortest / 1e6);
}

TEST_F(SendPresetThroughAlsa, ANameNoDeviceHasIsRefusedWithThePortsText) {
    const auto send = test::RunProgram(
        ZELTON_PRESET_PROGRAM,
        {"send", file_.toStdString(), "--port", "Midi Through:Midi Through Port-0 14:0"}, 30s);
    EXPECT_EQ(send.status, 2);
    EXPECT_NE(
        send.err.find("MIDI output Device Midi Through:Midi Through Port-0 14:0 not installed"),
        std::string::npos)
        << send.err;
}

} // namespace
} // namespace zelton

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
