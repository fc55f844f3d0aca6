/*
 * Tests MessageSender against a RecordingPort. SendParameter builds the eight-byte parameter
 * message from a channel, a parameter number and the two nibbles of the value. SendParameterRT
 * sends only when the real-time callback returns true at that call. Program and control changes go
 * out as short messages on a channel. A port failure reaches the caller as EmidioutputError and
 * nothing is recorded.
 */
#include "editor/editing/MessageSender.h"

#include "RecordingPort.h"

#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

using test::Bytes;
using test::Parameter;
using test::RecordingPort;

// The field wire holds the exact message expected, built with the Parameter helper from the high
// and low nibbles of the value.
struct ParameterCase {
    int channel;
    int parameter;
    int value;
    Bytes wire;
};

class SendParameterBytes : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(SendParameterBytes, PutsTheEightBytesOnTheWire) {
    RecordingPort port;
    MessageSender sender(port, [] { return false; });
    sender.SendParameter(GetParam().channel, GetParam().parameter, GetParam().value);
    EXPECT_EQ(port.SentBytes(), std::vector<Bytes>{GetParam().wire});
}

// 24 splits into nibbles 0x01 and 0x08, and 123 splits into 0x07 and 0x0B. Both -1 and 255 give
// 0x0F 0x0F because only the low eight bits count. 256 keeps none of them, so both of its nibbles
// are 0.
INSTANTIATE_TEST_SUITE_P(
    WorkedBytes, SendParameterBytes,
    ::testing::Values(ParameterCase{0, 46, 24, Parameter(0, 0x2E, 0x01, 0x08)},  // divider 24
                      ParameterCase{2, 20, 123, Parameter(2, 0x14, 0x07, 0x0B)}, // flash, ch 3
                      ParameterCase{0, 36, 9, Parameter(0, 0x24, 0x00, 0x09)},   // channel 1 -> 10
                      ParameterCase{0, 37, -1, Parameter(0, 0x25, 0x0F, 0x0F)},  // "none"
                      ParameterCase{0, 37, 255, Parameter(0, 0x25, 0x0F, 0x0F)},
                      ParameterCase{0, 35, 0, Parameter(0, 0x23, 0x00, 0x00)},
                      ParameterCase{0, 45, 256, Parameter(0, 0x2D, 0x00, 0x00)}, // high bits lost
                      ParameterCase{15, 51, 0x0F, Parameter(0x0F, 0x33, 0x00, 0x0F)}));

// Only the middle call finds the box checked, so only value 25, with nibbles 1 and 9, reaches the
// wire.
TEST(SendParameterRT, ReadsTheRealTimeBoxAtEveryCall) {
    RecordingPort port;
    bool checked = false;
    MessageSender sender(port, [&] { return checked; });

    sender.SendParameterRT(0, 46, 24);
    checked = true;
    sender.SendParameterRT(0, 46, 25);
    checked = false;
    sender.SendParameterRT(0, 46, 26);

    EXPECT_EQ(port.SentBytes(), std::vector<Bytes>{Parameter(0, 0x2E, 0x01, 0x09)});
}

// The callback would count each time it is asked, and it stays at 0: SendParameter sends without
// consulting it.
TEST(SendParameter, SendsWhateverTheRealTimeBoxSays) {
    RecordingPort port;
    int asked = 0;
    MessageSender sender(port, [&] {
        ++asked;
        return false;
    });
    sender.SendParameter(3, 47, 1);
    EXPECT_EQ(port.SentBytes(), std::vector<Bytes>{Parameter(3, 0x2F, 0x00, 0x01)});
    EXPECT_EQ(asked, 0);
}

// Channel 15 is the sixteenth, so the status bytes are 0xCF and 0xBF. A program change carries one
// data byte and a control change carries two.
TEST(ShortMessages, ControlAndProgramChangeOnChannel16) {
    RecordingPort port;
    MessageSender sender(port, [] { return false; });
    sender.SendProgramChange(15, 2);
    sender.SendControlChange(15, 31, 1);
    sender.SendControlChange(15, 31, 0);
    sender.SendProgramChange(0, 7);
    EXPECT_EQ(
        port.SentBytes(),
        (std::vector<Bytes>{{0xCF, 0x02}, {0xBF, 0x1F, 0x01}, {0xBF, 0x1F, 0x00}, {0xC0, 0x07}}));
}

// 0x9F becomes 0x1F and 0x81 becomes 0x01, because the top bit of each data byte is cleared.
TEST(ShortMessages, DataBytesNeverCarryAStatusBit) {
    RecordingPort port;
    MessageSender sender(port, [] { return false; });
    sender.SendControlChange(15, 0x9F, 0x81);
    EXPECT_EQ(port.SentBytes(), (std::vector<Bytes>{{0xBF, 0x1F, 0x01}}));
}

// FailFrom(0) makes the port refuse from the first message on. Each kind of send passes that
// refusal on as an exception with the port's text.
TEST(Failures, PortErrorReachesTheCallerWithItsText) {
    RecordingPort port;
    port.FailFrom(0);
    MessageSender sender(port, [] { return true; });
    try {
        sender.SendParameterRT(0, 46, 24);
        FAIL() << "the port error was swallowed";
    } catch (const midi::EmidioutputError& error) {
        EXPECT_STREQ(error.what(), test::kPortFailure);
    }
    EXPECT_THROW(sender.SendProgramChange(15, 2), midi::EmidioutputError);
    EXPECT_THROW(sender.SendControlChange(15, 31, 1), midi::EmidioutputError);
    EXPECT_TRUE(port.Sent().empty());
}

} // namespace
} // namespace zelton::editor
