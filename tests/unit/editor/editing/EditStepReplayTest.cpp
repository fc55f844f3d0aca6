// Undo and redo through the edit path, as the converter sees them: one byte goes as its edit
// sent it, several go paced like a bulk send, and nothing goes with real-time sending off. Also
// the paste of a preset, written as one and sent as a recall sends it.

#include "editor/editing/EditStepReplay.h"

#include "EventLog.h"
#include "RecordingPort.h"
#include "editor/editing/PresetClipboard.h"
#include "editor/editing/PresetEditor.h"
#include "preset/PresetText.h"
#include "preset/TsnParam.h"

#include <QMimeData>
#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

using test::Events;
using test::Hex;
using test::Parameter;
using test::RecordingPort;
using test::RecordingProgress;

class EditStepReplayTest : public ::testing::Test {
protected:
    EditStepReplayTest() { test::LogMessages(port, events); }

    void Replay(std::initializer_list<ByteValue> values) {
        const std::vector<ByteValue> all(values);
        replay.Apply(all);
    }
    static std::string Send(int channel, int parameter, int value) {
        return "send " + Hex(Parameter(channel, parameter, value >> 4, value & 15));
    }

    Events events;
    RecordingPort port;
    bool realTime = true;
    MessageSender sender{port, [this] { return realTime; }};
    RecordingProgress progress{events};
    TsnParam store;
    int current = 1;
    // The master channel as the window reads it: the label shows byte 0 of the shown preset.
    WindowReadings window{[this] { return current; },
                          [this] { return store.GetByte(current, kChannel) & 0x0F; }};
    PresetEditor editor{store, sender, window};
    PresetTransfer transfer{store, sender, window, progress, test::LoggingPause(events)};
    EditStepReplay replay{editor, transfer, sender, [this] { events.push_back("show"); }};
};

TEST_F(EditStepReplayTest, OneByteGoesAsItsEditSentItShownBeforeTheSend) {
    Replay({{kClockDivider, 30}});
    EXPECT_EQ(store.GetByte(current, kClockDivider), 30);
    EXPECT_EQ(events, (Events{"show", Send(0, 46, 30)}));
}

// The master channel's own edit sends nothing, so neither does taking it back.
TEST_F(EditStepReplayTest, TheMasterChannelAloneIsWrittenAndShownNotSent) {
    Replay({{kChannel, 6}});
    EXPECT_EQ(store.GetByte(current, kChannel), 6);
    EXPECT_EQ(events, (Events{"show"}));
    EXPECT_TRUE(port.Sent().empty());
}

TEST_F(EditStepReplayTest, SeveralBytesGoPacedWithTheProgressWindowOnTheNewChannel) {
    Replay({{kChannel, 2}, {kNoteRef, 60}, {kRangeByte, 9}});
    EXPECT_EQ(events,
              (Events{"show", "show 3", Send(2, 35, 2), "progress 1", "pause 5", Send(2, 36, 60),
                      "progress 2", "pause 5", Send(2, 51, 9), "progress 3", "pause 5", "hide"}));
    for (const int other : {0, 2, 3}) {
        EXPECT_EQ(store.Preset(other), kStartPreset);
    }
}

TEST_F(EditStepReplayTest, WithoutRealTimeNothingIsSent) {
    realTime = false;
    Replay({{kClockDivider, 30}});
    Replay({{kNoteRef, 60}, {kRangeByte, 9}});
    EXPECT_TRUE(port.Sent().empty());
    EXPECT_EQ(store.GetByte(current, kNoteRef), 60);
    EXPECT_EQ(events, (Events{"show", "show"}));
}

// The bytes are written and shown even when the send then fails.
TEST_F(EditStepReplayTest, AFailingSendLeavesTheBytesWrittenAndShown) {
    port.FailFrom(0);
    EXPECT_THROW(Replay({{kNoteRef, 60}, {kRangeByte, 9}}), midi::EmidioutputError);
    EXPECT_EQ(store.GetByte(current, kNoteRef), 60);
    EXPECT_EQ(store.GetByte(current, kRangeByte), 9);
    EXPECT_EQ(events.front(), "show");
    EXPECT_EQ(events.back(), "hide");
}

constexpr PresetBlock kPasted = {3,  48, 74, 1, 2,    255,  64,   65,  66,
                                 67, 99, 12, 5, 0x4F, 0x01, 0x22, 0x03};

TEST_F(EditStepReplayTest, APastedPresetIsWrittenShownAndSentAsARecall) {
    PresetClipboard clipboard{editor, transfer, sender, store, [this] { return current; }};
    const std::unique_ptr<QMimeData> data = PresetMimeData(kPasted);
    ASSERT_TRUE(clipboard.Paste(data.get(), [this] { events.push_back("show"); }));
    EXPECT_EQ(store.Preset(current), kPasted);
    Events expected{"show", "show 17"};
    for (int i = 0; i < kPresetSize; ++i) {
        expected.push_back(Send(3, 35 + i, kPasted[static_cast<std::size_t>(i)]));
        expected.push_back("progress " + std::to_string(i + 1));
        expected.push_back("pause 5");
    }
    expected.push_back("hide");
    EXPECT_EQ(events, expected);
}

TEST_F(EditStepReplayTest, WhatIsNotAPresetPastesNothing) {
    PresetClipboard clipboard{editor, transfer, sender, store, [this] { return current; }};
    QMimeData text;
    text.setText(QStringLiteral("Dear all, here is my bass patch"));
    EXPECT_FALSE(clipboard.Paste(&text, [this] { events.push_back("show"); }));
    QMimeData shortData;
    shortData.setData(kPresetMimeType, QByteArray(16, '\0'));
    EXPECT_FALSE(clipboard.Paste(&shortData, [this] { events.push_back("show"); }));
    EXPECT_FALSE(clipboard.Paste(nullptr, [this] { events.push_back("show"); }));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(store.Preset(current), kStartPreset);
}

// Our own format wins; the text alone (another program, a mail) pastes as well.
TEST_F(EditStepReplayTest, TheCopyCarriesBothFormats) {
    store.SetByte(current, kCcCv0, 74);
    PresetClipboard clipboard{editor, transfer, sender, store, [this] { return current; }};
    const std::unique_ptr<QMimeData> copy = clipboard.Copy();
    ASSERT_TRUE(copy->hasFormat(kPresetMimeType));
    EXPECT_EQ(copy->text().toStdString(), PresetAsText(store.Preset(current)));
    EXPECT_EQ(PresetFromMimeData(copy.get()), store.Preset(current));
    QMimeData textOnly;
    textOnly.setText(copy->text());
    EXPECT_EQ(PresetFromMimeData(&textOnly), store.Preset(current));
}

} // namespace
} // namespace zelton::editor
