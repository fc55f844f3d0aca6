/*
 * Checks the exact bytes of the converter's eight-byte System Exclusive messages against worked
 * hex strings. Each message is F0, two fixed bytes, the channel's low nibble, a seven-bit
 * parameter number, the value's low eight bits split into a high and a low nibble, and F7. A
 * preset byte at index i is parameter 35 + i, and a whole preset becomes one such message per
 * byte, in order.
 */
#include "protocol/ConverterMessage.h"

#include "protocol/HexText.h"

#include <gtest/gtest.h>
#include <string>

namespace zelton::protocol {
namespace {

std::string Hex(const ConverterMessage& message) {
    return ToHexText(message);
}

struct Worked {
    const char* what;
    ConverterMessage message;
    const char* bytes;
};

class WorkedBytesTest : public testing::TestWithParam<Worked> {};

TEST_P(WorkedBytesTest, GivesExactlyTheseBytes) {
    EXPECT_EQ(Hex(GetParam().message), GetParam().bytes) << GetParam().what;
}

// These are byte indices within a preset, so the parameter is 35 + 11 = 46 (0x2E) for the divider
// and 35 + 1 = 36 (0x24) for the note.
constexpr int kClockDividerByte = 11;
constexpr int kNoteByte = 1;

// Worked traces: 24 is 0x18 and goes out as 01 08; -1 and 255 both keep the low byte 0xFF, so 0F
// 0F; 0x1A5 loses its ninth bit and matches 0xA5; channel 0x1F keeps 0F and parameter 0x80 + 46
// keeps 0x2E. Cases are named by their index, as the descriptions hold blanks that GoogleTest does
// not allow in test names.
INSTANTIATE_TEST_SUITE_P(
    Messages, WorkedBytesTest,
    testing::Values(
        Worked{"divider 24 on channel 1", BuildPresetByteMessage(0, kClockDividerByte, 24),
               "F0 70 7D 00 2E 01 08 F7"},
        Worked{"divider 24 as a raw parameter", BuildParameterMessage(0, 46, 24),
               "F0 70 7D 00 2E 01 08 F7"},
        Worked{"write to flash on channel 3", BuildWriteToFlash(2), "F0 70 7D 02 14 07 0B F7"},
        Worked{"channel 1 to channel 10", BuildChangeChannel(0, 9), "F0 70 7D 00 24 00 09 F7"},
        Worked{"channel 16 to channel 1", BuildChangeChannel(15, 0), "F0 70 7D 0F 24 00 00 F7"},
        Worked{"change channel uses the note's parameter", BuildPresetByteMessage(0, kNoteByte, 9),
               "F0 70 7D 00 24 00 09 F7"},
        Worked{"value 255", BuildParameterMessage(0, 37, 255), "F0 70 7D 00 25 0F 0F F7"},
        Worked{"none item -1", BuildParameterMessage(0, 37, -1), "F0 70 7D 00 25 0F 0F F7"},
        Worked{"value 0", BuildParameterMessage(0, 37, 0), "F0 70 7D 00 25 00 00 F7"},
        Worked{"value 256 loses its high bits", BuildParameterMessage(0, 37, 256),
               "F0 70 7D 00 25 00 00 F7"},
        Worked{"value 0x1A5", BuildParameterMessage(0, 37, 0x1A5), "F0 70 7D 00 25 0A 05 F7"},
        Worked{"high nibble first", BuildParameterMessage(0, 37, 0xA5), "F0 70 7D 00 25 0A 05 F7"},
        Worked{"low nibble last", BuildParameterMessage(0, 37, 0x5A), "F0 70 7D 00 25 05 0A F7"},
        Worked{"value -2", BuildParameterMessage(0, 37, -2), "F0 70 7D 00 25 0F 0E F7"},
        Worked{"master channel 16", BuildParameterMessage(15, 45, 12), "F0 70 7D 0F 2D 00 0C F7"},
        Worked{"channel keeps its low nibble", BuildParameterMessage(0x1F, 45, 12),
               "F0 70 7D 0F 2D 00 0C F7"},
        Worked{"parameter keeps its low seven bits", BuildParameterMessage(0, 0x80 + 46, 1),
               "F0 70 7D 00 2E 00 01 F7"},
        Worked{"last byte of a preset", BuildPresetByteMessage(4, 16, 0x0F),
               "F0 70 7D 04 33 00 0F F7"}),
    [](const auto& info) { return std::to_string(info.index); });

// With value 0x42 the nibbles are 04 and 02, and channel 3 stays 03 in byte 3.
TEST(ConverterMessageTest, PresetByteIsParameterThirtyFivePlusItsIndex) {
    for (int index = 0; index < 17; ++index) {
        const ConverterMessage message = BuildPresetByteMessage(3, index, 0x42);
        EXPECT_EQ(message[4], 35 + index);
        EXPECT_EQ(message[3], 3);
        EXPECT_EQ(message[5], 0x04);
        EXPECT_EQ(message[6], 0x02);
    }
}

// These are the same seventeen values as TsnParamTest's starting preset: 255 becomes 0F 0F and 12
// becomes 00 0C, with the parameter running from 0x23 for byte 0 to 0x33 for byte 16.
TEST(ConverterMessageTest, PresetMessagesAreTheBytesInOrder) {
    const std::array<std::uint8_t, 17> preset = {0,   12, 255, 255, 255, 255, 255, 255, 255,
                                                 255, 12, 24,  1,   15,  0,   0,   0};
    const auto messages = BuildPresetMessages(0, preset);
    ASSERT_EQ(messages.size(), preset.size());
    const char* expected[] = {
        "F0 70 7D 00 23 00 00 F7", "F0 70 7D 00 24 00 0C F7", "F0 70 7D 00 25 0F 0F F7",
        "F0 70 7D 00 26 0F 0F F7", "F0 70 7D 00 27 0F 0F F7", "F0 70 7D 00 28 0F 0F F7",
        "F0 70 7D 00 29 0F 0F F7", "F0 70 7D 00 2A 0F 0F F7", "F0 70 7D 00 2B 0F 0F F7",
        "F0 70 7D 00 2C 0F 0F F7", "F0 70 7D 00 2D 00 0C F7", "F0 70 7D 00 2E 01 08 F7",
        "F0 70 7D 00 2F 00 01 F7", "F0 70 7D 00 30 00 0F F7", "F0 70 7D 00 31 00 00 F7",
        "F0 70 7D 00 32 00 00 F7", "F0 70 7D 00 33 00 00 F7"};
    for (std::size_t i = 0; i < messages.size(); ++i)
        EXPECT_EQ(Hex(messages[i]), expected[i]) << "byte " << i;
}

} // namespace
} // namespace zelton::protocol
