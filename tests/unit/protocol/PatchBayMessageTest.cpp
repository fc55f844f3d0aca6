/*
 * Checks the two commands the editor sends the KTZ2 patch bay on channel 16, both on the wire and
 * packed into one integer. Input selection is a two-byte program change (status 0xCF), and the
 * merge switch is controller 31 (status 0xBF) with data 1 or 0.
 */
#include "protocol/PatchBayMessage.h"

#include <gtest/gtest.h>
#include <vector>

namespace zelton::protocol {
namespace {

// The bytes a short message puts on the wire: as many as its status calls for.
std::vector<std::uint8_t> Wire(const ShortMessage& message) {
    // All three bytes are laid out, then cut to the length the status calls for, so a program
    // change yields two.
    const std::uint8_t all[] = {message.status, message.data1, message.data2};
    return {all, all + ShortMessageLength(message.status)};
}

TEST(PatchBayMessageTest, SelectingInputTwoIsAProgramChangeOfTwoBytesOnChannelSixteen) {
    const ShortMessage message = BuildInputSelection(2);
    EXPECT_EQ(Wire(message), (std::vector<std::uint8_t>{0xCF, 0x02}));
    EXPECT_EQ(PackShortMessage(message.status, message.data1, message.data2), 0x000002CFu);
}

TEST(PatchBayMessageTest, EveryInputOfTheSelector) {
    for (int input = 0; input <= 7; ++input) {
        EXPECT_EQ(Wire(BuildInputSelection(input)),
                  (std::vector<std::uint8_t>{0xCF, static_cast<std::uint8_t>(input)}));
    }
}

TEST(PatchBayMessageTest, AnInputNumberNeverTurnsIntoAStatusByte) {
    // The input is kept to seven bits: 0x83 gives 3 and -1 gives 0x7F.
    EXPECT_EQ(BuildInputSelection(0x80 + 3).data1, 3);
    EXPECT_EQ(BuildInputSelection(-1).data1, 0x7F);
}

TEST(PatchBayMessageTest, MergeSwitchIsControllerThirtyOneOnChannelSixteen) {
    EXPECT_EQ(Wire(BuildMergeSwitch(true)), (std::vector<std::uint8_t>{0xBF, 0x1F, 0x01}));
    EXPECT_EQ(Wire(BuildMergeSwitch(false)), (std::vector<std::uint8_t>{0xBF, 0x1F, 0x00}));
    const ShortMessage on = BuildMergeSwitch(true);
    EXPECT_EQ(PackShortMessage(on.status, on.data1, on.data2), 0x00011FBFu);
}

} // namespace
} // namespace zelton::protocol
