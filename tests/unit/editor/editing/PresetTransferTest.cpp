/*
 * Checks PresetTransfer's bulk send, recall and flash write. One ordered event log collects port
 * sends, gauge updates and pauses, so each test compares their exact order. A bulk send shows a
 * gauge of 17 and sends each byte of the current preset as parameter 35 plus index. Each send is
 * followed by a gauge step and a 5 ms pause, and the gauge is hidden even when a send throws.
 * Preset and channel are read before every message. Recall shows first and sends only in real
 * time. Flash writing always pauses 200 ms unless the send throws.
 */
#include "editor/editing/PresetTransfer.h"

#include "EventLog.h"
#include "RecordingPort.h"
#include "preset/TsnParam.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

using test::Bytes;
using test::Events;
using test::Hex;
using test::Parameter;
using test::RecordingPort;
using test::RecordingProgress;

// Seventeen sample bytes for preset 2. Byte 0 is 4, the same as the fixture's channel, so a recall
// that takes its channel from the preset sends on channel 4.
constexpr PresetBlock kSample = {4,  60,  1,  2,  3,    255,  64,   65,  66,
                                 67, 100, 96, 20, 0xAF, 0x1F, 0xEE, 0x0F};

class PresetTransferTest : public ::testing::Test {
protected:
    // Logs every port message into events and loads kSample into preset 2, which is the current
    // preset.
    PresetTransferTest() {
        test::LogMessages(port, events);
        for (int i = 0; i < kPresetSize; ++i) {
            store.SetByte(2, i, kSample[i]);
        }
    }

    // Preset and channel are read through lambdas at each use. The pause is injected: the default
    // logs "pause N" instead of waiting, and an empty one makes the transfer really wait.
    PresetTransfer Transfer(PresetTransfer::Pause pause) {
        return PresetTransfer(store, sender,
                              {[this] { return current; }, [this] { return channel; }}, progress,
                              std::move(pause));
    }
    PresetTransfer Transfer() { return Transfer(test::LoggingPause(events)); }

    // Every event of a complete send of kSample on channel ch.
    static Events CompleteSend(int ch) {
        // For kSample[2] = 1 this gives parameter 37 with nibbles 0 and 1, then "progress 3" and
        // "pause 5". The list ends with "hide".
        Events expected{"show 17"};
        for (int i = 0; i < kPresetSize; ++i) {
            expected.push_back("send " +
                               Hex(Parameter(ch, 35 + i, kSample[i] >> 4, kSample[i] & 15)));
            expected.push_back("progress " + std::to_string(i + 1));
            expected.push_back("pause 5");
        }
        expected.push_back("hide");
        return expected;
    }

    Events events;
    RecordingPort port;
    bool realTime = false;
    MessageSender sender{port, [this] { return realTime; }};
    RecordingProgress progress{events};
    TsnParam store;
    int current = 2;
    int channel = 4;
};

TEST_F(PresetTransferTest, SendAllSendsBytes0To16PacedAndShowsProgress) {
    Transfer().SendAllParameters();
    EXPECT_EQ(events, CompleteSend(4));
    EXPECT_FALSE(progress.visible);
}

TEST_F(PresetTransferTest, SendAllIgnoresTheRealTimeBox) {
    realTime = false;
    Transfer().SendAllParameters();
    EXPECT_EQ(port.Sent().size(), 17u);
}

// After the third send, the message with index 3 takes preset 0's byte and channel 9.
TEST_F(PresetTransferTest, ReadsPresetAndChannelAnewBeforeEveryMessage) {
    // Anything that moves them between two messages is seen by the next one.
    int sent = 0;
    port.onMessage = [&](const Bytes&) {
        if (++sent == 3) {
            current = 0;
            channel = 9;
        }
    };
    Transfer().SendAllParameters();
    ASSERT_EQ(port.Sent().size(), 17u);
    // Message 2 still comes from preset 2 on channel 4, since the switch happens only after it is
    // sent.
    EXPECT_EQ(port.SentBytes()[2], Parameter(4, 37, 0, 1));
    EXPECT_EQ(port.SentBytes()[3], Parameter(9, 38, kStartPreset[3] >> 4, kStartPreset[3] & 15));
}

TEST_F(PresetTransferTest, FailedSendStopsTheRestAndHidesTheProgress) {
    port.FailFrom(7);
    EXPECT_THROW(Transfer().SendAllParameters(), midi::EmidioutputError);

    const Events complete = CompleteSend(4);
    // Messages 0 to 6 went out, each logging send, progress and pause: 1 + 7 * 3 events. The
    // failing eighth logs nothing before "hide".
    Events expected(complete.begin(), complete.begin() + 1 + 7 * 3);
    expected.push_back("hide");
    EXPECT_EQ(events, expected);
    EXPECT_EQ(port.Sent().size(), 7u);
    EXPECT_FALSE(progress.visible);
}

TEST_F(PresetTransferTest, FailureOnTheFirstMessageStillHides) {
    port.FailFrom(0);
    EXPECT_THROW(Transfer().SendAllParameters(), midi::EmidioutputError);
    EXPECT_EQ(events, (Events{"show 17", "hide"}));
}

// Uses real timestamps: every gap between sends and the final pause exceed 5 ms. Seventeen pauses
// of over 5 ms each push the whole run past 85 ms.
TEST_F(PresetTransferTest, EveryGapOfARealBulkSendIsAboveFiveMilliseconds) {
    const auto start = std::chrono::steady_clock::now();
    Transfer({}).SendAllParameters(); // the real busy wait
    const auto end = std::chrono::steady_clock::now();

    ASSERT_EQ(port.Sent().size(), 17u);
    for (std::size_t i = 1; i < port.Sent().size(); ++i) {
        EXPECT_GT(port.Sent()[i].time - port.Sent()[i - 1].time, std::chrono::milliseconds(5))
            << "gap before message " << i;
    }
    EXPECT_GT(end - port.Sent().back().time, std::chrono::milliseconds(5)) << "the last pause";
    EXPECT_GT(end - start, std::chrono::milliseconds(85));
}

// A device that paces by itself gets the whole preset at once; the gauge counts each message as
// the device confirms it, and the last pause follows.
TEST_F(PresetTransferTest, ADeviceThatPacesGetsThePresetAtOnceAndTheGaugeFollowsIt) {
    // A pacing port takes the whole run at once. The gauge then counts confirmations, and the port
    // records a single 5 ms pause.
    port.PaceRuns(true);
    Transfer().SendAllParameters();
    Events expected{"show 17"};
    for (int i = 0; i < kPresetSize; ++i) {
        expected.push_back("send " + Hex(Parameter(4, 35 + i, kSample[i] >> 4, kSample[i] & 15)));
    }
    for (int i = 0; i < kPresetSize; ++i) {
        expected.push_back("progress " + std::to_string(i + 1));
    }
    expected.push_back("pause 5");
    expected.push_back("hide");
    EXPECT_EQ(events, expected);
    EXPECT_EQ(port.runPauses, std::vector<int>{5});
}

TEST_F(PresetTransferTest, ADeviceThatPacesStopsAtTheFirstMessageNotSent) {
    port.PaceRuns(true);
    port.FailFrom(7);
    EXPECT_THROW(Transfer().SendAllParameters(), midi::EmidioutputError);
    // There must be "show 17" plus 17 logged entries before the gauge steps, so the slice starts
    // right after them.
    ASSERT_GE(events.size(), 2U + kPresetSize);
    const Events counted(events.begin() + 1 + kPresetSize, events.end());
    EXPECT_EQ(counted, (Events{"progress 1", "progress 2", "progress 3", "progress 4", "progress 5",
                               "progress 6", "progress 7", "hide"}));
    EXPECT_FALSE(progress.visible);
}

// The callback moves the current preset and channel the way the view would. The send that follows
// uses them, on channel kSample[kChannel].
TEST_F(PresetTransferTest, RecallShowsAndHighlightsBeforeSending) {
    realTime = true;
    current = 0;
    Transfer().RecallPreset(2, [&](int preset) {
        events.push_back("show preset " + std::to_string(preset));
        current = preset;
        channel = kSample[kChannel];
    });
    Events expected{"show preset 2"};
    const Events send = CompleteSend(kSample[kChannel]);
    expected.insert(expected.end(), send.begin(), send.end());
    EXPECT_EQ(events, expected);
}

// Without real time only the show callback runs: no gauge, no messages, no pause.
TEST_F(PresetTransferTest, RecallWithoutRealTimeOnlyShows) {
    realTime = false;
    Transfer().RecallPreset(
        3, [&](int preset) { events.push_back("show preset " + std::to_string(preset)); });
    EXPECT_EQ(events, Events{"show preset 3"});
}

TEST_F(PresetTransferTest, RecallNeverChangesThePreset) {
    realTime = true;
    Transfer().RecallPreset(2, [](int) {});
    // A recall sends the stored bytes but writes none.
    EXPECT_EQ(store.Preset(2), kSample);
}

TEST_F(PresetTransferTest, WriteToFlashSendsThenPauses200) {
    realTime = true;
    channel = 2;
    // Returns true because the message went out, then waits 200 ms.
    EXPECT_TRUE(Transfer().WriteToFlash());
    EXPECT_EQ(events, (Events{"send F0 70 7D 02 14 07 0B F7", "pause 200"}));
}

TEST_F(PresetTransferTest, WriteToFlashWithoutRealTimeStillPauses) {
    realTime = false;
    // Returns false because nothing was sent, yet the 200 ms wait still happens.
    EXPECT_FALSE(Transfer().WriteToFlash()) << "nothing was sent, the user is to be told";
    EXPECT_EQ(events, (Events{"pause 200"}));
}

TEST_F(PresetTransferTest, WriteToFlashFailureSkipsThePause) {
    realTime = true;
    port.FailFrom(0);
    // The throw comes before the pause, so neither a send nor a pause is logged.
    EXPECT_THROW(Transfer().WriteToFlash(), midi::EmidioutputError);
    EXPECT_TRUE(events.empty());
}

} // namespace
} // namespace zelton::editor
