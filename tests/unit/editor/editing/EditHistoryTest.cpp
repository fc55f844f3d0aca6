// The edit history on its own: a store, a clock the test moves, and an apply step that writes
// and records what undo and redo hand it, as the window's edit path would.

#include "editor/editing/EditHistory.h"

#include "preset/TsnParam.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelton::editor {
namespace {

using namespace std::chrono_literals;

struct Applied {
    int preset;
    std::vector<std::pair<int, int>> values; // index, value
    bool operator==(const Applied&) const = default;
};

class EditHistoryTest : public ::testing::Test {
protected:
    // A user action: a step around writes of the current preset.
    void Edit(const QString& name, std::initializer_list<std::pair<int, int>> writes,
              const QString& burst = {}) {
        const EditStepScope step(history, name, burst);
        for (const auto& [index, value] : writes) {
            store.SetByte(current, index, value);
        }
    }
    std::uint8_t Byte(int index) const { return store.GetByte(current, index); }

    TsnParam store;
    int current = 0;
    std::chrono::steady_clock::time_point now{};
    std::vector<Applied> applied;
    bool failApply = false;
    EditHistory history{store, [this] { return current; },
                        [this](int preset, std::span<const ByteValue> values) {
                            Applied record{preset, {}};
                            for (const ByteValue& value : values) {
                                store.SetByte(preset, value.index, value.value);
                                record.values.emplace_back(value.index, value.value);
                            }
                            applied.push_back(record);
                            if (failApply) {
                                throw std::runtime_error("the port failed");
                            }
                        },
                        [this] { return now; }};
};

TEST_F(EditHistoryTest, AStepIsWhatChangedBetweenItsBeginningAndItsEnd) {
    EXPECT_FALSE(history.CanUndo());
    Edit(QStringLiteral("Clock divider"), {{kClockDivider, 30}, {kClockDivider, 31}});
    Edit(QStringLiteral("Nothing"), {{kNoteRef, Byte(kNoteRef)}}); // wrote what was there
    ASSERT_TRUE(history.CanUndo());
    EXPECT_EQ(history.StepCount(0), 1);
    EXPECT_EQ(history.UndoName(), QStringLiteral("Clock divider"));
    EXPECT_FALSE(history.CanRedo());

    history.Undo();
    EXPECT_EQ(Byte(kClockDivider), 24);
    EXPECT_EQ(applied, (std::vector<Applied>{{0, {{kClockDivider, 24}}}}));
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.RedoName(), QStringLiteral("Clock divider"));

    history.Redo();
    EXPECT_EQ(Byte(kClockDivider), 31);
    EXPECT_EQ(applied.back(), (Applied{0, {{kClockDivider, 31}}}));
    EXPECT_TRUE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
}

TEST_F(EditHistoryTest, SeveralBytesGoBackTogetherInTheirOrder) {
    Edit(QStringLiteral("Paste Preset"), {{kRangeByte, 9}, {kChannel, 5}, {kCcCv0, 74}});
    history.Undo();
    EXPECT_EQ(applied,
              (std::vector<Applied>{{0, {{kChannel, 0}, {kCcCv0, 255}, {kRangeByte, 0}}}}));
}

TEST_F(EditHistoryTest, NestedStepsAreOneAndTheOuterNameCounts) {
    {
        const EditStepScope outer(history, QStringLiteral("BPM preset"));
        Edit(QStringLiteral("Clock divider"), {{kClockDivider, 96}});
        store.SetByte(0, kTriggerDuration, 9);
    }
    EXPECT_EQ(history.StepCount(0), 1);
    EXPECT_EQ(history.UndoName(), QStringLiteral("BPM preset"));
    history.Undo();
    EXPECT_EQ(Byte(kClockDivider), 24);
    EXPECT_EQ(Byte(kTriggerDuration), 1);
}

TEST_F(EditHistoryTest, EachPresetHasItsOwnHistory) {
    Edit(QStringLiteral("A"), {{kNoteRef, 40}});
    current = 2;
    Edit(QStringLiteral("B"), {{kNoteRef, 50}});
    Edit(QStringLiteral("C"), {{kNoteRef, 51}});
    current = 0;
    EXPECT_EQ(history.UndoName(), QStringLiteral("A"));
    history.Undo();
    EXPECT_EQ(store.GetByte(0, kNoteRef), 12);
    EXPECT_EQ(store.GetByte(2, kNoteRef), 51);
    EXPECT_FALSE(history.CanUndo());
    current = 2;
    EXPECT_EQ(history.UndoName(), QStringLiteral("C"));
    history.Undo();
    EXPECT_EQ(store.GetByte(2, kNoteRef), 50);
    EXPECT_EQ(applied.back().preset, 2);
}

TEST_F(EditHistoryTest, ANewStepAfterAnUndoDropsWhatCouldBeRedone) {
    Edit(QStringLiteral("A"), {{kNoteRef, 40}});
    history.Undo();
    Edit(QStringLiteral("B"), {{kTriggerDuration, 7}});
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.StepCount(0), 1);
}

// The wheel: notches on one label that follow closely are one step.
TEST_F(EditHistoryTest, ABurstOnOneKeyIsOneStep) {
    const QString key = QStringLiteral("snpotlab3");
    for (int value = 25; value <= 28; ++value) {
        now += 300ms;
        Edit(QStringLiteral("Clock divider"), {{kClockDivider, value}}, key);
    }
    EXPECT_EQ(history.StepCount(0), 1);
    history.Undo();
    EXPECT_EQ(Byte(kClockDivider), 24);
    history.Redo();
    EXPECT_EQ(Byte(kClockDivider), 28);
}

TEST_F(EditHistoryTest, ABurstEndsWithAPauseAnotherStepAnotherKeyOrAnUndo) {
    const QString key = QStringLiteral("snpotlab3");
    Edit(QStringLiteral("D"), {{kClockDivider, 25}}, key);
    now += kBurstGap + 1ms; // the wheel rested
    Edit(QStringLiteral("D"), {{kClockDivider, 26}}, key);
    EXPECT_EQ(history.StepCount(0), 2);
    Edit(QStringLiteral("Click"), {{kTriggerByte, 1}});
    Edit(QStringLiteral("D"), {{kClockDivider, 27}}, key);
    EXPECT_EQ(history.StepCount(0), 4);
    Edit(QStringLiteral("T"), {{kTriggerThreshold, 3}}, QStringLiteral("snpotlab12"));
    EXPECT_EQ(history.StepCount(0), 5);
    history.Undo();
    Edit(QStringLiteral("T"), {{kTriggerThreshold, 4}}, QStringLiteral("snpotlab12"));
    EXPECT_EQ(history.StepCount(0), 5); // the undone one was dropped, the new one stands alone
    history.Undo();
    EXPECT_EQ(Byte(kTriggerThreshold), 12);
    history.Undo();
    EXPECT_EQ(Byte(kClockDivider), 26);
}

TEST_F(EditHistoryTest, ABurstThatEndsWhereItBeganLeavesNoStep) {
    Edit(QStringLiteral("A"), {{kNoteRef, 40}});
    const QString key = QStringLiteral("snpotlab3");
    Edit(QStringLiteral("D"), {{kClockDivider, 25}}, key);
    Edit(QStringLiteral("D"), {{kClockDivider, 24}}, key);
    EXPECT_EQ(history.StepCount(0), 1);
    EXPECT_EQ(history.UndoName(), QStringLiteral("A"));
}

// The converter moved to another channel writes byte 0 outside the history: undo leaves the
// channel as it is, takes back the rest, and a step with nothing else is passed over.
TEST_F(EditHistoryTest, BytesChangedOutsideTheHistoryStayAsTheyAre) {
    Edit(QStringLiteral("MIDI Channel"), {{kChannel, 3}});
    Edit(QStringLiteral("Paste Preset"), {{kChannel, 5}, {kNoteRef, 60}});
    store.SetByte(0, kChannel, 9); // the channel dialog
    history.Undo();
    EXPECT_EQ(applied, (std::vector<Applied>{{0, {{kNoteRef, 12}}}}));
    EXPECT_EQ(Byte(kChannel), 9);
    // The channel step has nothing left: it is dropped, and nothing is left to undo.
    history.Undo();
    EXPECT_EQ(applied.size(), 1u);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(Byte(kChannel), 9);
    history.Redo();
    EXPECT_EQ(applied.back(), (Applied{0, {{kNoteRef, 60}}}));
    EXPECT_EQ(Byte(kChannel), 9);
}

// A failing send comes out of Undo once the history has moved: undoing again goes on from
// there, and redo takes the step back.
TEST_F(EditHistoryTest, AFailingApplyIsThrownAfterTheHistoryMoved) {
    Edit(QStringLiteral("A"), {{kNoteRef, 40}});
    Edit(QStringLiteral("B"), {{kNoteRef, 41}});
    failApply = true;
    EXPECT_THROW(history.Undo(), std::runtime_error);
    EXPECT_EQ(Byte(kNoteRef), 40);
    EXPECT_EQ(history.UndoName(), QStringLiteral("A"));
    EXPECT_EQ(history.RedoName(), QStringLiteral("B"));
    failApply = false;
    history.Redo();
    EXPECT_EQ(Byte(kNoteRef), 41);
}

// An edit no input bracketed is a step of its own, named after its setting, ended once the
// event loop runs again (or by the next step).
TEST_F(EditHistoryTest, AnEditOutsideAnyStepIsAStepOfItsOwn) {
    history.EditOutsideStep();
    store.SetByte(0, kTriggerThreshold, 99);
    history.EditOutsideStep(); // a second write in the same event: the same step
    store.SetByte(0, kTriggerThreshold, 100);
    EXPECT_TRUE(history.StepOpen());
    const QDeadlineTimer deadline(5s);
    while (history.StepOpen() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_FALSE(history.StepOpen());
    EXPECT_EQ(history.StepCount(0), 1);
    EXPECT_EQ(history.UndoName(), QStringLiteral("Trigger threshold"));

    history.EditOutsideStep();
    store.SetByte(0, kNoteRef, 30);
    Edit(QStringLiteral("B"), {{kNoteRef, 31}});
    EXPECT_EQ(history.StepCount(0), 3);
    // Inside a step, or while undo writes, nothing more is begun.
    Edit(QStringLiteral("C"), {});
    history.Undo();
    EXPECT_FALSE(history.StepOpen());
}

// A key pressed while the mouse still drags: what the drag did so far is taken back.
TEST_F(EditHistoryTest, AnUndoInTheMiddleOfAStepEndsItFirst) {
    history.BeginStep(QStringLiteral("Clock divider"));
    store.SetByte(0, kClockDivider, 40);
    history.Undo();
    EXPECT_EQ(Byte(kClockDivider), 24);
    EXPECT_FALSE(history.StepOpen());
    history.EndStep(); // the release, later: nothing more
    EXPECT_EQ(history.StepCount(0), 1);
    EXPECT_TRUE(history.CanRedo());
}

} // namespace
} // namespace zelton::editor
