/*
 * Checks packing a short MIDI message into one integer, with status in the lowest byte, then
 * data1, then data2, and the top byte zero. It also checks the unpacking and the number of bytes
 * each status byte puts on the wire.
 */
#include "protocol/ShortMessage.h"

#include <gtest/gtest.h>

namespace zelton::protocol {
namespace {

TEST(ShortMessageTest, PacksStatusThenDataBytesWithTheTopByteZero) {
    EXPECT_EQ(PackShortMessage(0xBF, 0x1F, 0x01), 0x00011FBFu);
    EXPECT_EQ(PackShortMessage(0xCF, 0x02, 0x00), 0x000002CFu);
    // 0xFF in every argument shows that nothing spills into the top byte.
    EXPECT_EQ(PackShortMessage(0xFF, 0xFF, 0xFF), 0x00FFFFFFu);
    EXPECT_EQ(PackShortMessage(0x90, 0x3C, 0x7F), 0x007F3C90u);
}

TEST(ShortMessageTest, UnpackGivesBackTheThreeBytes) {
    // The top byte 0xAA is ignored on unpacking.
    const ShortMessage message = UnpackShortMessage(0xAA7F3C90u);
    EXPECT_EQ(message.status, 0x90);
    EXPECT_EQ(message.data1, 0x3C);
    EXPECT_EQ(message.data2, 0x7F);
    const ShortMessage back = UnpackShortMessage(PackShortMessage(0xE3, 0x01, 0x40));
    EXPECT_EQ(back.status, 0xE3);
    EXPECT_EQ(back.data1, 0x01);
    EXPECT_EQ(back.data2, 0x40);
}

struct Length {
    std::uint8_t status;
    int bytes;
};

class ShortMessageLengthTest : public testing::TestWithParam<Length> {};

TEST_P(ShortMessageLengthTest, BytesOnTheWire) {
    EXPECT_EQ(ShortMessageLength(GetParam().status), GetParam().bytes)
        << "status 0x" << std::hex << int{GetParam().status};
}

// Data bytes below 0x80, F0 and F7 count 0. Channel messages count 3, except C0 to DF with 2. F1
// and F3 count 2, F2 counts 3, and the other system bytes shown count 1.
INSTANTIATE_TEST_SUITE_P(Statuses, ShortMessageLengthTest,
                         testing::Values(Length{0x00, 0}, Length{0x1F, 0}, Length{0x7F, 0},
                                         Length{0x80, 3}, Length{0x8F, 3}, Length{0x90, 3},
                                         Length{0xA5, 3}, Length{0xB0, 3}, Length{0xBF, 3},
                                         Length{0xC0, 2}, Length{0xCF, 2}, Length{0xD0, 2},
                                         Length{0xDF, 2}, Length{0xE0, 3}, Length{0xEF, 3},
                                         Length{0xF0, 0}, Length{0xF1, 2}, Length{0xF2, 3},
                                         Length{0xF3, 2}, Length{0xF4, 1}, Length{0xF6, 1},
                                         Length{0xF7, 0}, Length{0xF8, 1}, Length{0xFA, 1},
                                         Length{0xFE, 1}, Length{0xFF, 1}));

} // namespace
} // namespace zelton::protocol
