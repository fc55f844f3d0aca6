/*
 * Checks that PresetEditor writes each edited byte into the current preset of the TsnParam store
 * first. When real time is on, it then sends the byte as parameter 35 plus the byte index, with
 * the value split into high and low nibbles. The current preset and the master channel come from
 * lambdas read at every send. A failed send leaves the written byte in place. A master-channel
 * edit only changes the store.
 */
#include "editor/editing/PresetEditor.h"

#include "RecordingPort.h"
#include "editor/editing/EditRules.h"
#include "preset/ClockPresets.h"
#include "preset/TsnParam.h"

#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

using test::Bytes;
using test::Parameter;
using test::RecordingPort;

class PresetEditorTest : public ::testing::Test {
protected:
    RecordingPort port;
    bool realTime = true;
    MessageSender sender{port, [this] { return realTime; }};
    TsnParam store;
    int current = 1;
    int channel = 0;
    // Real time starts on, with preset 1 and channel 0. Each test can change these between edits,
    // since the editor reads them through the lambdas.
    PresetEditor editor{store, sender, {[this] { return current; }, [this] { return channel; }}};
};

// control only labels failures. byte is the preset index, value is what the control passes, stored
// is the expected store byte, and wire is the expected message.
struct EditCase {
    const char* control;
    int byte;
    int value;
    std::uint8_t stored;
    Bytes wire;
};

class EditEveryByte : public PresetEditorTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditEveryByte, WritesTheCurrentPresetThenSendsParameter35PlusByte) {
    const EditCase& edit = GetParam();
    editor.EditByte(edit.byte, edit.value);
    EXPECT_EQ(store.GetByte(current, edit.byte), edit.stored) << edit.control;
    EXPECT_EQ(port.SentBytes(), std::vector<Bytes>{edit.wire}) << edit.control;
    // Presets 0, 2 and 3 must still equal kStartPreset, so only the current preset is written.
    for (const int other : {0, 2, 3}) {
        EXPECT_EQ(store.Preset(other), kStartPreset) << "preset " << other << " was touched";
    }
}

// Worked example: kTriggerThreshold 200 is 0xC8, sent as parameter 0x2D (35+10) with nibbles 0x0C
// and 0x08. A value of -1 is stored as 255 and sent as 0x0F 0x0F.
INSTANTIATE_TEST_SUITE_P(
    EveryEditedByte, EditEveryByte,
    ::testing::Values(
        EditCase{"snpotlab6", kNoteRef, 60, 60, Parameter(0, 0x24, 0x03, 0x0C)},
        EditCase{"ComboBox2 item 0", kCcCv0, -1, 255, Parameter(0, 0x25, 0x0F, 0x0F)},
        EditCase{"ComboBox3 item 8", kCcCv1, 7, 7, Parameter(0, 0x26, 0x00, 0x07)},
        EditCase{"ComboBox4", kCcCv2, 1, 1, Parameter(0, 0x27, 0x00, 0x01)},
        EditCase{"ComboBox5", kCcCv3, 127, 127, Parameter(0, 0x28, 0x07, 0x0F)},
        EditCase{"ComboBox6", kCcGate0, 64, 64, Parameter(0, 0x29, 0x04, 0x00)},
        EditCase{"ComboBox7", kCcGate1, 0, 0, Parameter(0, 0x2A, 0x00, 0x00)},
        EditCase{"ComboBox8", kCcGate2, 2, 2, Parameter(0, 0x2B, 0x00, 0x02)},
        EditCase{"ComboBox9", kCcGate3, -1, 255, Parameter(0, 0x2C, 0x0F, 0x0F)},
        EditCase{"snpotlab12", kTriggerThreshold, 200, 200, Parameter(0, 0x2D, 0x0C, 0x08)},
        EditCase{"snpotlab3", kClockDivider, 24, 24, Parameter(0, 0x2E, 0x01, 0x08)},
        EditCase{"snpotlab11", kTriggerDuration, 255, 255, Parameter(0, 0x2F, 0x0F, 0x0F)},
        EditCase{"snpotlab2 Poly4, all Cc", kModeByte, 0xAF, 0xAF, Parameter(0, 0x30, 0x0A, 0x0F)},
        EditCase{"Panel2", kTriggerByte, 0x10, 0x10, Parameter(0, 0x31, 0x01, 0x00)},
        EditCase{"Panel26", kModulationByte, 0x80, 0x80, Parameter(0, 0x32, 0x08, 0x00)},
        EditCase{"Panel23", kRangeByte, 0x08, 0x08, Parameter(0, 0x33, 0x00, 0x08)}));

TEST_F(PresetEditorTest, TheByteIsWrittenBeforeItIsSent) {
    int storedWhenSent = -1;
    // onMessage runs as the port takes the message, so it captures the store at the moment of
    // sending.
    port.onMessage = [&](const Bytes&) { storedWhenSent = store.GetByte(current, kClockDivider); };
    editor.EditByte(kClockDivider, 77);
    EXPECT_EQ(storedWhenSent, 77);
}

TEST_F(PresetEditorTest, WithoutRealTimeOnlyTheStoreChanges) {
    realTime = false;
    editor.EditByte(kTriggerThreshold, 99);
    EXPECT_EQ(store.GetByte(current, kTriggerThreshold), 99);
    EXPECT_TRUE(port.Sent().empty());
}

TEST_F(PresetEditorTest, FailedSendKeepsTheWrittenByteAndPropagates) {
    port.FailFrom(0);
    EXPECT_THROW(editor.EditByte(kTriggerDuration, 42), midi::EmidioutputError);
    EXPECT_EQ(store.GetByte(current, kTriggerDuration), 42);
}

// 16 as shown to the user is stored as 15 in byte 0.
TEST_F(PresetEditorTest, MasterChannelWritesByte0AndSendsNothing) {
    editor.EditMasterChannel(16);
    EXPECT_EQ(store.GetByte(current, kChannel), 15);
    EXPECT_TRUE(port.Sent().empty());
}

// The second edit picks up channel 15 set between calls, so the channel is not cached.
TEST_F(PresetEditorTest, EveryMessageReadsTheMasterChannelAtItsSend) {
    editor.EditByte(kNoteRef, 12);
    channel = 15;
    editor.EditByte(kNoteRef, 13);
    EXPECT_EQ(port.SentBytes(),
              (std::vector<Bytes>{Parameter(0, 0x24, 0, 12), Parameter(15, 0x24, 0, 13)}));
}

// Preset 0 gives divider 96 = 0x60, which goes out as nibbles 6 and 0.
TEST_F(PresetEditorTest, OneBpmPresetSendsDivider96) {
    const std::optional<int> divider = DividerForClockPreset(0);
    ASSERT_TRUE(divider);
    editor.EditByte(kClockDivider, *divider);
    EXPECT_EQ(store.GetByte(current, kClockDivider), 96);
    EXPECT_EQ(port.SentBytes(), std::vector<Bytes>{Parameter(0, 0x2E, 0x06, 0x00)});
}

// 24 to 120 inclusive is 97 edits, and none are merged. The last, 120 = 0x78, gives nibbles 7 and
// 8.
TEST_F(PresetEditorTest, ADragSendsOneMessagePerStepTheLastWithTheFinalValue) {
    for (int state = 24; state <= 120; ++state) {
        editor.EditByte(kClockDivider, state);
    }
    ASSERT_EQ(port.Sent().size(), 97u);
    EXPECT_EQ(port.SentBytes().back(), Parameter(0, 0x2E, 0x07, 0x08));
    EXPECT_EQ(store.GetByte(current, kClockDivider), 120);
}

} // namespace
} // namespace zelton::editor
