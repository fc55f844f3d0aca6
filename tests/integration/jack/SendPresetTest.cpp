// zelton-preset send through a real JACK server (JACK2, or PipeWire through pw-jack): the
// converter, played by zelton-jack-sink, must receive exactly the 17 messages of the preset, in
// order, paced at least 5 ms apart and no further than the pause or a period needs.

#include "ConverterPreset.h"
#include "JackTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace zelton {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr int kMessages = test::kPresetMessages;
constexpr int kPauseMs = 5;
constexpr const auto& kPreset = test::kSentPreset;

Bytes ExpectedMessage(int i) {
    return test::ExpectedPresetMessage(i);
}

// The service's text for a message it could not confirm, written out here.
std::string Unconfirmed() {
    return "could not confirm that the message went out";
}

std::string SinkClient() {
    return "zelton-sink-" + std::to_string(::getpid());
}

struct Figures {
    double spanMs = 0;
    double shortestGapMs = 0;
};

// What the converter must have seen, by the rule of JackTestSupport.h, on the JACK frame timeline
// where the sink places each arrival: no gap under the pause, and the whole send no longer than a
// pause or a period (whichever is longer) per gap and one period more. A short gap, like a lost
// message, and a long send are excused only by an xrun the server reported in between.
test::Delivery Check(const test::SinkReport& report, unsigned rate, unsigned period,
                     Figures& figures) {
    std::vector<test::Bytes> expected;
    for (int i = 0; i < kMessages; ++i) {
        expected.push_back(ExpectedMessage(i));
    }
    test::Delivery delivery = test::CheckDelivery(expected, report, period);
    const std::uint32_t pause = kPauseMs * rate / 1000;
    const std::uint32_t slack = test::kXrunSlackPeriods * period;
    std::uint32_t shortest = UINT32_MAX;
    for (std::size_t i = 1; i < report.arrivals.size() && i < delivery.matched.size(); ++i) {
        const std::uint32_t from = report.arrivals[i - 1].frame;
        const std::uint32_t to = report.arrivals[i].frame;
        const std::uint32_t gap = to - from;
        shortest = std::min(shortest, gap);
        if (gap < pause) {
            const std::string line = "a gap of only " + std::to_string(gap * 1000.0 / rate) +
                                     " ms before arrival " + std::to_string(i);
            if (test::XrunBetween(report.xrunFrames, from, to, slack)) {
                delivery.excused.push_back(line + ", with an xrun between the two");
            } else if (test::OnPipeWire() && test::LeftOutBetween(report, from, to, period)) {
                delivery.excused.push_back(line + ", the sink left out of a cycle between");
            } else {
                delivery.faults.push_back(line);
            }
        }
    }
    if (report.arrivals.size() >= 2) {
        const std::uint32_t from = report.arrivals.front().frame;
        const std::uint32_t to = report.arrivals.back().frame;
        const std::uint32_t span = to - from;
        figures = {span * 1000.0 / rate, shortest * 1000.0 / rate};
        const std::uint32_t gaps =
            static_cast<std::uint32_t>(delivery.matched.back() - delivery.matched.front());
        const std::uint32_t step = std::max(pause + 1, period);
        std::string line;
        if (span < gaps * pause) {
            line = "the messages span only " + std::to_string(figures.spanMs) + " ms";
        } else if (span > gaps * step + period) {
            line = "the messages span " + std::to_string(figures.spanMs) + " ms, more than " +
                   std::to_string((gaps * step + period) * 1000.0 / rate);
        }
        if (!line.empty()) {
            if (test::XrunBetween(report.xrunFrames, from, to, slack)) {
                delivery.excused.push_back(line + ", with an xrun between");
            } else if (test::OnPipeWire() && test::LeftOutBetween(report, from, to, period)) {
                delivery.excused.push_back(line + ", the sink left out of a cycle between");
            } else {
                delivery.faults.push_back(line);
            }
        }
    }
    return delivery;
}

// The preset as a parameter file in `directory`; empty when it could not be written.
QString WritePresetFile(const QTemporaryDir& directory) {
    const QString file = directory.filePath("preset.ZN3");
    QFile out(file);
    if (!directory.isValid() || !out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(kPreset.data()), kMessages) != kMessages) {
        return {};
    }
    return file;
}

TEST(SendPresetThroughJack, TheConverterGetsTheSeventeenMessagesInOrderPaced) {
    QTemporaryDir directory;
    const QString file = WritePresetFile(directory);
    ASSERT_FALSE(file.isEmpty());
    test::JackSink sink(ZELTON_JACK_SINK_PROGRAM, SinkClient());
    ASSERT_TRUE(sink.Start(kMessages, 20s));

    const auto ports = test::RunProgram(ZELTON_PRESET_PROGRAM, {"ports"}, 20s);
    ASSERT_EQ(ports.status, 0) << ports.err;
    EXPECT_NE(ports.out.find(" " + sink.PortName() + "\n"), std::string::npos) << ports.out;

    const auto send = test::RunProgram(
        ZELTON_PRESET_PROGRAM, {"send", file.toStdString(), "--port", sink.PortName()}, 20s);

    // The send is over and every message was confirmed in the graph: what has not arrived by
    // now, or soon after, was lost.
    const test::SinkReport report = sink.Finish(2s);
    if (send.status != 0 && send.err.find(Unconfirmed()) != std::string::npos &&
        test::RanLate(report)) {
        // The tool stopped at a message whose way out could not be confirmed while the server
        // ran late, as it should. What did arrive must still be right and in order.
        std::printf("TheConverterGetsTheSeventeenMessagesInOrderPaced: excused: the send stopped "
                    "at an unconfirmed message, with %zu xruns: %s",
                    report.xrunFrames.size(), send.err.c_str());
        Figures figures;
        for (const std::string& fault : Check(report, sink.Rate(), sink.Period(), figures).faults) {
            EXPECT_NE(fault.find("is missing"), std::string::npos) << fault;
        }
        return;
    }
    ASSERT_EQ(send.status, 0) << send.err;
    EXPECT_EQ(send.err, "");
    Figures figures;
    const test::Delivery delivery = Check(report, sink.Rate(), sink.Period(), figures);
    EXPECT_TRUE(delivery.faults.empty()) << delivery.FaultText() << report.errors;
    delivery.PrintExcused("TheConverterGetsTheSeventeenMessagesInOrderPaced");
    std::printf("%zu of 17 messages in order; span %.2f ms, shortest gap %.2f ms (period %.2f ms, "
                "%zu xruns)\n",
                report.arrivals.size(), figures.spanMs, figures.shortestGapMs,
                sink.Period() * 1000.0 / sink.Rate(), report.xrunFrames.size());
}

TEST(SendPresetThroughJack, SendWaitsForTheConverterToAppear) {
    QTemporaryDir directory;
    const QString file = WritePresetFile(directory);
    ASSERT_FALSE(file.isEmpty());
    // The converter's interface is enumerated a moment after the tool started, as at boot.
    const std::string client = SinkClient() + "-late";
    const std::string port = client + ":in";
    test::JackSink sink(ZELTON_JACK_SINK_PROGRAM, client);
    bool started = false;
    std::thread late([&] {
        std::this_thread::sleep_for(1s);
        started = sink.Start(kMessages, 20s);
    });
    const auto send = test::RunProgram(
        ZELTON_PRESET_PROGRAM, {"send", file.toStdString(), "--port", port, "--wait", "20"}, 40s);
    late.join();
    ASSERT_TRUE(started);
    ASSERT_EQ(sink.PortName(), port);
    const test::SinkReport report = sink.Finish(2s);
    Figures figures;
    const test::Delivery delivery = Check(report, sink.Rate(), sink.Period(), figures);
    if (send.status != 0 && send.err.find(Unconfirmed()) != std::string::npos &&
        test::RanLate(report)) {
        std::printf("SendWaitsForTheConverterToAppear: excused: the send stopped at an "
                    "unconfirmed message, with %zu xruns: %s",
                    report.xrunFrames.size(), send.err.c_str());
        for (const std::string& fault : delivery.faults) {
            EXPECT_NE(fault.find("is missing"), std::string::npos) << fault;
        }
        return;
    }
    ASSERT_EQ(send.status, 0) << send.err;
    EXPECT_TRUE(delivery.faults.empty()) << delivery.FaultText() << report.errors;
    delivery.PrintExcused("SendWaitsForTheConverterToAppear");
}

TEST(SendPresetThroughJack, ANameNoDeviceHasIsRefusedWithThePortsText) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString file = directory.filePath("empty.ZN3"); // a short file keeps the start values
    QFile(file).open(QIODevice::WriteOnly);
    const auto send = test::RunProgram(
        ZELTON_PRESET_PROGRAM, {"send", file.toStdString(), "--port", "No such converter"}, 20s);
    EXPECT_EQ(send.status, 2);
    EXPECT_NE(send.err.find("MIDI output Device No such converter not installed"),
              std::string::npos)
        << send.err;
}

} // namespace
} // namespace zelton
