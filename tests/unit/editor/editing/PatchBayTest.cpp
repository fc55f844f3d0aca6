/*
 * Checks that PatchBay drives the patch bay through a MessageSender on MIDI channel 16. Input
 * selection is a program change 0xCF. Merge is control change 0xBF with controller 31. SendSetup
 * sends the input and then the merge, whatever the real-time flag says. A failed send stops the
 * sequence, and a repeated input is sent again.
 */
#include "editor/editing/PatchBay.h"

#include "RecordingPort.h"

#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

using test::Bytes;
using test::RecordingPort;

class PatchBayTest : public ::testing::Test {
protected:
    RecordingPort port;
    bool realTime = false;
    // The flag is read through the lambda at each call, so a test can flip realTime between calls.
    MessageSender sender{port, [this] { return realTime; }};
    PatchBay patchBay{sender};
};

TEST_F(PatchBayTest, InputSelectionIsAProgramChangeOnChannel16) {
    patchBay.SelectInput(2);
    // 0xCF is program change 0xC0 plus channel nibble 15 (channel 16). The data byte is the input
    // number as given.
    EXPECT_EQ(port.SentBytes(), (std::vector<Bytes>{{0xCF, 0x02}}));
}

TEST_F(PatchBayTest, MergeIsControlChange31) {
    patchBay.SwitchMerge(true);
    patchBay.SwitchMerge(false);
    // Controller 0x1F is 31, with value 1 for on and 0 for off.
    EXPECT_EQ(port.SentBytes(), (std::vector<Bytes>{{0xBF, 0x1F, 0x01}, {0xBF, 0x1F, 0x00}}));
}

TEST_F(PatchBayTest, SetupIsInputThenMergeWhateverTheRealTimeBox) {
    // Both passes send the same pair, so the setup bypasses the real-time flag.
    for (const bool rt : {false, true}) {
        realTime = rt;
        patchBay.SendSetup(7, true);
    }
    EXPECT_EQ(
        port.SentBytes(),
        (std::vector<Bytes>{{0xCF, 0x07}, {0xBF, 0x1F, 0x01}, {0xCF, 0x07}, {0xBF, 0x1F, 0x01}}));
}

TEST_F(PatchBayTest, FailedProgramChangePreventsTheControlChange) {
    // The very first message fails, so after the throw no control change has been sent.
    port.FailFrom(0);
    EXPECT_THROW(patchBay.SendSetup(3, false), midi::EmidioutputError);
    EXPECT_TRUE(port.Sent().empty());
}

// Step 3 reported twice is sent twice; nothing filters repeated inputs.
TEST_F(PatchBayTest, EveryReportedStepSendsEvenARepeatedInput) {
    for (const int step : {2, 3, 3, 4, 5}) {
        patchBay.SelectInput(step);
    }
    EXPECT_EQ(port.SentBytes(),
              (std::vector<Bytes>{{0xCF, 2}, {0xCF, 3}, {0xCF, 3}, {0xCF, 4}, {0xCF, 5}}));
}

} // namespace
} // namespace zelton::editor
