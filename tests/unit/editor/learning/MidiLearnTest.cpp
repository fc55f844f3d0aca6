/*
 * MidiLearn holds at most one armed target. Take reads a packed short message and, when it matches
 * the armed kind, returns a Learnt value and disarms. A Controller target learns the number of the
 * next Control Change on any channel. LowestNote learns the next Note On with nonzero velocity.
 * OnArmedChange reports each arming and disarming with the new target or nullopt, and the fixture
 * records these in changes_. Each arming starts a timeout that disarms through the event loop, so
 * those tests pump events with ProcessEventsUntil.
 */
#include "editor/learning/MidiLearn.h"

#include "EventLoop.h"

#include <gtest/gtest.h>
#include <vector>

namespace zelton::editor {
namespace {

using midi::test::ProcessEventsUntil;
using namespace std::chrono_literals;

constexpr std::uint32_t Packed(std::uint32_t status, std::uint32_t data1, std::uint32_t data2) {
    return status | data1 << 8 | data2 << 16;
}

const LearnTarget kCv0{LearnKind::Controller, 0};
const LearnTarget kGate3{LearnKind::Controller, 7};
const LearnTarget kNote{LearnKind::LowestNote, 0};

class MidiLearnTest : public ::testing::Test {
protected:
    MidiLearnTest() {
        // Set before any arming so that changes_ sees every change.
        learn_.OnArmedChange = [this](std::optional<LearnTarget> armed) {
            changes_.push_back(armed);
        };
    }
    MidiLearn learn_;
    std::vector<std::optional<LearnTarget>> changes_;
};

TEST_F(MidiLearnTest, NothingArmedLearnsNothing) {
    EXPECT_FALSE(learn_.Take(Packed(0xB0, 74, 1)));
    EXPECT_FALSE(learn_.Take(Packed(0x90, 60, 100)));
    // Disarming when nothing is armed reports no change.
    learn_.Disarm();
    EXPECT_TRUE(changes_.empty());
}

TEST_F(MidiLearnTest, AnArmedListTakesTheNextControlChangeOnceOnAnyChannel) {
    learn_.Arm(kGate3);
    EXPECT_TRUE(learn_.IsArmed(kGate3));
    EXPECT_FALSE(learn_.Take(Packed(0x92, 60, 100))); // a note does not teach a list
    EXPECT_FALSE(learn_.Take(Packed(0xE2, 0, 64)));
    const std::optional<Learnt> learnt = learn_.Take(Packed(0xB2, 74, 9));
    ASSERT_TRUE(learnt);
    EXPECT_EQ(learnt->target, kGate3);
    EXPECT_EQ(learnt->value, 74);
    EXPECT_FALSE(learn_.Armed());
    EXPECT_FALSE(learn_.Take(Packed(0xB2, 75, 9))) << "once only";
    // One change for the arming and one nullopt for the disarming that the learnt Control Change
    // caused.
    EXPECT_EQ(changes_, (std::vector<std::optional<LearnTarget>>{kGate3, std::nullopt}));
}

TEST_F(MidiLearnTest, TheNoteTakesTheNextNoteOnWithVelocity) {
    learn_.Arm(kNote);
    EXPECT_FALSE(learn_.Take(Packed(0xB0, 74, 9)));
    EXPECT_FALSE(learn_.Take(Packed(0x90, 40, 0))); // velocity 0 is a Note Off
    EXPECT_FALSE(learn_.Take(Packed(0x80, 40, 64)));
    const std::optional<Learnt> learnt = learn_.Take(Packed(0x9A, 36, 1));
    ASSERT_TRUE(learnt);
    EXPECT_EQ(learnt->target, kNote);
    EXPECT_EQ(learnt->value, 36);
}

TEST_F(MidiLearnTest, OneAtATimeAndChoosingAgainDisarms) {
    learn_.Arm(kCv0);
    learn_.Toggle(kNote); // another one: it replaces the first
    EXPECT_TRUE(learn_.IsArmed(kNote));
    EXPECT_FALSE(learn_.IsArmed(kCv0));
    learn_.Toggle(kNote); // the same one again
    EXPECT_FALSE(learn_.Armed());
    // Replacing kCv0 with kNote reports kNote directly, with no nullopt between the two.
    EXPECT_EQ(changes_, (std::vector<std::optional<LearnTarget>>{kCv0, kNote, std::nullopt}));
}

TEST_F(MidiLearnTest, TheWaitingTimeRunsOutAndStartsAgainOnEachArming) {
    EXPECT_EQ(learn_.Timeout(), 10s);
    learn_.SetTimeout(150ms);
    learn_.Arm(kCv0);
    // The 150 ms timeout runs out inside the event loop, and the disarm is reported as nullopt.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !learn_.Armed(); }, 5s));
    EXPECT_EQ(changes_.back(), std::nullopt);
    EXPECT_FALSE(learn_.Take(Packed(0xB0, 74, 1)));

    learn_.SetTimeout(400ms);
    learn_.Arm(kCv0);
    ASSERT_FALSE(ProcessEventsUntil([&] { return !learn_.Armed(); }, 100ms));
    learn_.Arm(kGate3); // starts the waiting time again
    ASSERT_FALSE(ProcessEventsUntil([&] { return !learn_.Armed(); }, 100ms));
    EXPECT_TRUE(learn_.IsArmed(kGate3));
    EXPECT_TRUE(ProcessEventsUntil([&] { return !learn_.Armed(); }, 5s));
}

} // namespace
} // namespace zelton::editor
