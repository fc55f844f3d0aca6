/*
 * Drives ChannelChange through a scripted dialog. On Ok, it writes the new channel into the
 * current preset's channel byte, zero-based. It then sends a parameter command when real time is
 * on, and only after that sets the master label through a callback. The fixture wires a recording
 * port, a sender gated by the realTime flag, a preset store, and getters for the current preset
 * and for the master label less one.
 */
#include "editor/editing/ChannelChange.h"

#include "RecordingPort.h"
#include "preset/TsnParam.h"

#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

using test::Bytes;
using test::Parameter;
using test::RecordingPort;

// Answers like a user: moves the labels, then Ok or Cancel. "New" keeps its state between uses.
class ScriptedDialog final : public ChannelDialog {
public:
    // Records the state it was shown and applies the moved labels. newState is a member, so a
    // moved "New" survives a Cancel and is offered again on the next call.
    std::optional<ChannelChoice> Ask(int actualState) override {
        shownActual = actualState;
        const int actual = movedActual.value_or(actualState);
        if (movedNew) {
            newState = *movedNew;
        }
        if (!ok) {
            return std::nullopt;
        }
        return ChannelChoice{actual, newState};
    }

    bool ok = true;
    std::optional<int> movedActual;
    std::optional<int> movedNew;
    int newState = 1;
    int shownActual = 0;
};

class ChannelChangeTest : public ::testing::Test {
protected:
    ChannelChangeResult Run() {
        // The setter writes masterLabel, so a test sees the label change only if ChannelChange
        // calls it.
        return change.Run(dialog, masterLabel, [this](int state) { masterLabel = state; });
    }

    RecordingPort port;
    bool realTime = true;
    MessageSender sender{port, [this] { return realTime; }};
    TsnParam store;
    int current = 3;
    int masterLabel = 1;
    ScriptedDialog dialog;
    ChannelChange change{
        store, sender, {[this] { return current; }, [this] { return masterLabel - 1; }}};
};

TEST_F(ChannelChangeTest, Actual1New10) {
    dialog.movedNew = 10;
    const ChannelChangeResult result = Run();
    EXPECT_TRUE(result.sent);
    ASSERT_TRUE(result.choice.has_value());
    EXPECT_EQ(result.choice->actual, 1);
    EXPECT_EQ(result.choice->next, 10);
    EXPECT_EQ(dialog.shownActual, 1);
    // Actual 1 and new 10 give 0 and 9, the first and last Parameter arguments: each is the label
    // less one. The stored byte is 9 as well.
    EXPECT_EQ(port.SentBytes(), std::vector<Bytes>{Parameter(0, 0x24, 0x00, 0x09)});
    EXPECT_EQ(masterLabel, 10);
    EXPECT_EQ(store.GetByte(current, kChannel), 9);
}

TEST_F(ChannelChangeTest, ActualStartsFromTheMasterLabelAndCanBeMoved) {
    masterLabel = 5;
    dialog.movedActual = 16;
    dialog.movedNew = 2;
    Run();
    EXPECT_EQ(dialog.shownActual, 5);
    // Actual moved to 16 gives 0x0F, and new 2 gives 0x01.
    EXPECT_EQ(port.SentBytes(), std::vector<Bytes>{Parameter(0x0F, 0x24, 0x00, 0x01)});
    EXPECT_EQ(masterLabel, 2);
}

// After the cancel, the dialog still holds 7 as its new state. So the next Ok without moving sends
// 6 and sets the label to 7.
TEST_F(ChannelChangeTest, CancelChangesAndSendsNothingButNewKeepsItsState) {
    dialog.ok = false;
    dialog.movedNew = 7;
    const ChannelChangeResult cancelled = Run();
    EXPECT_FALSE(cancelled.choice.has_value());
    EXPECT_FALSE(cancelled.sent);
    EXPECT_TRUE(port.Sent().empty());
    EXPECT_EQ(masterLabel, 1);
    EXPECT_EQ(store.Preset(current), kStartPreset);

    dialog.ok = true;
    dialog.movedNew.reset();
    Run();
    EXPECT_EQ(port.SentBytes(), std::vector<Bytes>{Parameter(0, 0x24, 0x00, 0x06)});
    EXPECT_EQ(masterLabel, 7);
}

// With real time off, the sender sends nothing, but the byte and the label are still written, and
// sent comes back false.
TEST_F(ChannelChangeTest, WithoutRealTimeWritesAndSetsTheLabelButSendsNothing) {
    realTime = false;
    dialog.movedNew = 12;
    const ChannelChangeResult result = Run();
    ASSERT_TRUE(result.choice.has_value());
    EXPECT_FALSE(result.sent) << "nothing was sent, the user is to be told";
    EXPECT_TRUE(port.Sent().empty());
    EXPECT_EQ(masterLabel, 12);
    EXPECT_EQ(store.GetByte(current, kChannel), 11);
}

// Moving from 4 to 4 still sends, with 3 as both channels.
TEST_F(ChannelChangeTest, SameChannelStillSendsTheCommand) {
    masterLabel = 4;
    dialog.movedNew = 4;
    Run();
    EXPECT_EQ(port.SentBytes(), std::vector<Bytes>{Parameter(3, 0x24, 0x00, 0x03)});
}

// FailFrom(0) fails the first send. The byte is already written by then, the throw skips the label
// setter, so the byte is 9 and the label stays 1.
TEST_F(ChannelChangeTest, FailedSendLeavesByte0WrittenAndTheLabelAsItWas) {
    port.FailFrom(0);
    dialog.movedNew = 10;
    EXPECT_THROW(Run(), midi::EmidioutputError);
    EXPECT_EQ(store.GetByte(current, kChannel), 9);
    EXPECT_EQ(masterLabel, 1);
}

} // namespace
} // namespace zelton::editor
