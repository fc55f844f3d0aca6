// zelton-preset send through a real JACK server: the converter, played by zelton-jack-sink, must
// receive exactly the 17 messages of the preset, in order, paced at least 5 ms apart.

#include "ConverterPreset.h"
#include "JackTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zelton {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr int kMessages = test::kPresetMessages;
constexpr int kPauseMs = 5;
// How long to keep trying for a send during which the server kept time. A machine that is too
// busy for that (its non-realtime server falls behind the clock) for this long fails the test.
constexpr auto kTryFor = std::chrono::seconds(120);
constexpr const auto& kPreset = test::kSentPreset;

Bytes ExpectedMessage(int i) {
    return test::ExpectedPresetMessage(i);
}

QString SinkClient() {
    return QString("zelton-sink-%1").arg(::getpid());
}

struct Figures {
    double spanMs = 0;
    double shortestGapMs = 0;
};

// What the converter must have seen; each fault found is one line.
std::vector<std::string> Check(const test::SinkReport& report, unsigned rate, unsigned period,
                               Figures& figures) {
    std::vector<std::string> faults;
    if (report.arrivals.size() != static_cast<std::size_t>(kMessages)) {
        faults.push_back(std::to_string(report.arrivals.size()) + " messages arrived, not 17");
        return faults;
    }
    for (int i = 0; i < kMessages; ++i) {
        if (report.arrivals[static_cast<std::size_t>(i)].bytes != ExpectedMessage(i)) {
            faults.push_back("message " + std::to_string(i) + " differs");
        }
    }
    const std::uint32_t framesPerMs = rate / 1000;
    const std::uint32_t span = report.arrivals.back().frame - report.arrivals.front().frame;
    std::uint32_t shortest = UINT32_MAX;
    for (std::size_t i = 1; i < report.arrivals.size(); ++i) {
        shortest = std::min(shortest, report.arrivals[i].frame - report.arrivals[i - 1].frame);
    }
    figures = {span * 1000.0 / rate, shortest * 1000.0 / rate};
    if (span < (kMessages - 1) * kPauseMs * framesPerMs) {
        faults.push_back("the messages span only " + std::to_string(figures.spanMs) + " ms");
    }
    // A message reaches the sink at the start of the first cycle after it was sent, so a gap
    // may look up to one period shorter than it was.
    if (shortest < kPauseMs * framesPerMs - period) {
        faults.push_back("a gap of only " + std::to_string(figures.shortestGapMs) + " ms");
    }
    return faults;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

TEST(SendPresetThroughJack, TheConverterGetsTheSeventeenMessagesInOrderPaced) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString file = directory.filePath("preset.ZN3");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(reinterpret_cast<const char*>(kPreset.data()), kMessages), kMessages);
    }

    // JACK frame times follow the clock, and every event gets through, only while the server
    // keeps time; on a busy machine a non-realtime server often runs late (an xrun), and a
    // thread of the sender may be held up too. A send that fails while the server reported
    // running late proves nothing and is repeated; one that fails while it kept time is a fault,
    // and so is a fault that every attempt shows.
    std::vector<std::string> faults;
    const auto giveUp = std::chrono::steady_clock::now() + kTryFor;
    int attempt = 0;
    while (std::chrono::steady_clock::now() < giveUp) {
        ++attempt;
        SCOPED_TRACE(attempt);
        test::JackSink sink(ZELTON_JACK_SINK_PROGRAM, SinkClient());
        ASSERT_TRUE(sink.Start(kMessages, 20s));

        if (attempt == 1) {
            const auto ports = test::RunProgram(ZELTON_PRESET_PROGRAM, {"ports"}, 20s);
            ASSERT_EQ(ports.status, 0) << ports.err;
            EXPECT_NE(ports.out.find(" " + sink.PortName() + "\n"), std::string::npos) << ports.out;
        }

        const QString port = QString::fromStdString(sink.PortName());
        const auto send =
            test::RunProgram(ZELTON_PRESET_PROGRAM, {"send", file, "--port", port}, 20s);
        ASSERT_EQ(send.status, 0) << send.err;
        EXPECT_EQ(send.err, "");

        // The send is over: what has not arrived by now was lost.
        const test::SinkReport report = sink.Finish(2s);
        Figures figures;
        faults = Check(report, sink.Rate(), sink.Period(), figures);
        if (faults.empty()) {
            std::printf("17 messages in order; span %.2f ms, shortest gap %.2f ms (period %.2f "
                        "ms, %u xruns)\n",
                        figures.spanMs, figures.shortestGapMs, sink.Period() * 1000.0 / sink.Rate(),
                        report.xruns);
            return;
        }
        if (report.xruns == 0) {
            FAIL() << Lines(faults) << report.errors;
        }
        std::printf("attempt %d, with %u xruns: %s", attempt, report.xruns, Lines(faults).c_str());
    }
    FAIL() << "the JACK server ran late during every one of " << attempt << " sends in "
           << kTryFor.count() << " s; last faults:\n"
           << Lines(faults);
}

TEST(SendPresetThroughJack, ANameNoDeviceHasIsRefusedWithThePortsText) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString file = directory.filePath("empty.ZN3"); // a short file keeps the start values
    QFile(file).open(QIODevice::WriteOnly);
    const auto send =
        test::RunProgram(ZELTON_PRESET_PROGRAM, {"send", file, "--port", "No such converter"}, 20s);
    EXPECT_EQ(send.status, 2);
    EXPECT_NE(send.err.find("MIDI output Device No such converter not installed"),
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
