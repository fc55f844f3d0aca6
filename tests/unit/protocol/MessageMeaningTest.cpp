// What the MIDI monitor says a message means, for the converter, the KTZ2 and any other MIDI.

#include "protocol/MessageMeaning.h"

#include <gtest/gtest.h>
#include <vector>

namespace zelton::protocol {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One case: the raw bytes, whether the monitor saw them go out or come in, and the expected
// description.
struct Case {
    Bytes bytes;
    MessageDirection direction;
    const char* meaning;
};

constexpr auto kOut = MessageDirection::Out;
constexpr auto kIn = MessageDirection::In;

class MessageMeaningTest : public ::testing::TestWithParam<Case> {};

// The second option is false here, so parameter 36 reads as the lowest note rather than as a
// change of channel.
TEST_P(MessageMeaningTest, InWords) {
    EXPECT_EQ(DescribeMessage(GetParam().bytes, {GetParam().direction, false}), GetParam().meaning);
}

// Worked readings: nibbles 04 0A give 0x4A = 74, and channel byte 02 shows as channel 3. Note 0x3C
// = 60 is C 3, so 0x24 = 36 is C 1, and a stored 0xFF reads as none. Pitch bend is (data2 << 7 |
// data1) - 8192, so 00 40 gives 0 and 7F 7F gives 8191. Song position 10 01 is 16 + 1 * 128 = 144.
// A program change on channel 16 counts as the KTZ2 only when it goes out, and a note on with
// velocity 0 reads as a note off.
INSTANTIATE_TEST_SUITE_P(
    Messages, MessageMeaningTest,
    ::testing::Values(
        // The converter's parameters, by the preset description's words.
        Case{{0xF0, 0x70, 0x7D, 0x02, 0x25, 0x04, 0x0A, 0xF7},
             kOut,
             "CV0 controller = 74 Sound Brightness, channel 3"},
        Case{{0xF0, 0x70, 0x7D, 0x00, 0x2E, 0x01, 0x08, 0xF7},
             kOut,
             "Clock divider = divide MIDI clock by 24, \"  4 Bpm \", channel 1"},
        Case{{0xF0, 0x70, 0x7D, 0x0F, 0x24, 0x03, 0x0C, 0xF7},
             kOut,
             "Lowest note = C 3, channel 16"},
        Case{{0xF0, 0x70, 0x7D, 0x00, 0x2C, 0x0F, 0x0F, 0xF7},
             kOut,
             "GATE3 controller = none, channel 1"},
        Case{{0xF0, 0x70, 0x7D, 0x00, 0x30, 0x04, 0x0F, 0xF7},
             kIn,
             "Play mode, Cc = Multi2; Cc switches: output 0 on, output 1 on, output 2 on, "
             "output 3 on, channel 1"},
        Case{{0xF0, 0x70, 0x7D, 0x02, 0x14, 0x07, 0x0B, 0xF7}, kOut, "write to flash, channel 3"},
        Case{{0xF0, 0x70, 0x7D, 0x00, 0x10, 0x00, 0x01, 0xF7},
             kOut,
             "converter parameter 16 = 1, channel 1"},
        // Not the converter's: other System Exclusive messages.
        Case{{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
             kIn,
             "System Exclusive, 9 bytes"},
        Case{{0xF0, 0x70, 0x7D, 0x00, 0x2E, 0x01, 0x08},
             kIn,
             "System Exclusive, 7 bytes, without its end"},
        // The KTZ2 hears what the editor sends on channel 16.
        Case{{0xCF, 0x02}, kOut, "KTZ2 input 2"}, Case{{0xBF, 0x1F, 0x01}, kOut, "KTZ2 merge on"},
        Case{{0xBF, 0x1F, 0x00}, kOut, "KTZ2 merge off"},
        Case{{0xCF, 0x02}, kIn, "Program change 2, channel 16"},
        // A keyboard.
        Case{{0x90, 0x3C, 0x64}, kIn, "Note on C 3, velocity 100, channel 1"},
        Case{{0x91, 0x3D, 0x00}, kIn, "Note off C#3 (note on, velocity 0), channel 2"},
        Case{{0x80, 0x24, 0x40}, kIn, "Note off C 1, velocity 64, channel 1"},
        Case{{0xA0, 0x3C, 0x20}, kIn, "Key pressure C 3 = 32, channel 1"},
        Case{{0xB2, 0x4A, 0x0A}, kIn, "Controller 74 Sound Brightness = 10, channel 3"},
        Case{{0xB0, 0x03, 0x01}, kIn, "Controller 3 = 1, channel 1"},
        Case{{0xC1, 0x05}, kIn, "Program change 5, channel 2"},
        Case{{0xD0, 0x40}, kIn, "Channel pressure 64, channel 1"},
        Case{{0xE0, 0x00, 0x40}, kIn, "Pitch bend 0, channel 1"},
        Case{{0xE0, 0x7F, 0x7F}, kIn, "Pitch bend +8191, channel 1"},
        Case{{0xE0, 0x00, 0x00}, kIn, "Pitch bend -8192, channel 1"}, Case{{0xF8}, kIn, "Clock"},
        Case{{0xFA}, kIn, "Start"}, Case{{0xFC}, kIn, "Stop"},
        Case{{0xF2, 0x10, 0x01}, kIn, "Song position 144"},
        Case{{0x3C, 0x40}, kIn, "data without a status byte"}, Case{{}, kIn, "no bytes"}));

// Parameter 36 is the lowest note and, with the editor's channel dialog, the change of channel.
TEST(MessageMeaningTest, TheChannelCommandAsTheEditorSentIt) {
    // With 60 as C 3, note 0 is C -2 and note 9 is A -2; read as a change of channel, the same 9
    // is zero-based and shows as channel 10.
    const Bytes command = {0xF0, 0x70, 0x7D, 0x00, 0x24, 0x00, 0x09, 0xF7};
    // Setting the option to true makes parameter 36 follow the editor's channel dialog.
    EXPECT_EQ(DescribeMessage(command, {MessageDirection::Out, true}),
              "change of channel to 10, channel 1");
    EXPECT_EQ(DescribeMessage(command, {MessageDirection::Out, false}),
              "Lowest note = A -2, channel 1");
}

} // namespace
} // namespace zelton::protocol
