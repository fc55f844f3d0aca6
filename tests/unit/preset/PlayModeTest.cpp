/*
 * Checks that PlayModeCode and PlayModeState turn each of the five play modes into its mode-byte
 * code and back, and that PlayModeName names each one. It also checks that PlayModeState reads a
 * state from any mode byte by its top three bits alone. A state outside the five modes gets code 0
 * and an empty name.
 */
#include "preset/PlayMode.h"

#include <gtest/gtest.h>

namespace zelton {
namespace {

// One row per mode: the state, its code in the mode byte and its name.
struct Mode {
    int state;
    std::uint8_t code;
    const char* name;
};

class PlayModeTest : public testing::TestWithParam<Mode> {};

TEST_P(PlayModeTest, StateCodeAndNameMatch) {
    EXPECT_EQ(PlayModeCode(GetParam().state), GetParam().code);
    EXPECT_EQ(PlayModeState(GetParam().code), GetParam().state);
    EXPECT_EQ(PlayModeName(GetParam().state), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Modes, PlayModeTest,
                         testing::Values(Mode{kMono, 0x00, "Mono"}, Mode{kMulti2, 0x40, "Multi2"},
                                         Mode{kMulti4, 0x60, "Multi4"}, Mode{kPoly2, 0x80, "Poly2"},
                                         Mode{kPoly4, 0xA0, "Poly4"}));

struct Decoded {
    std::uint8_t modeByte;
    int state;
};

class ModeByteTest : public testing::TestWithParam<Decoded> {};

// Bit 7 gives 3, bit 6 gives 1 and wins over bit 7, bit 5 adds 1; the Cc switches and bit 4 do
// not change the mode.
TEST_P(ModeByteTest, AnyByteThirteenGivesAState) {
    EXPECT_EQ(PlayModeState(GetParam().modeByte), GetParam().state)
        << "byte 0x" << std::hex << int{GetParam().modeByte};
}

// Traced: 0xC0 has bits 7 and 6 set; bit 6 wins and bit 5 is clear, so it gives Multi2. 0xE0 adds
// bit 5 and gives Multi4. 0x1F sets only lower bits and stays Mono.
INSTANTIATE_TEST_SUITE_P(Bytes, ModeByteTest,
                         testing::Values(Decoded{0x00, kMono}, Decoded{0x0F, kMono},
                                         Decoded{0x1F, kMono}, Decoded{0x4F, kMulti2},
                                         Decoded{0x6A, kMulti4}, Decoded{0x8F, kPoly2},
                                         Decoded{0xAF, kPoly4}, Decoded{0xC0, kMulti2},
                                         Decoded{0xE0, kMulti4}, Decoded{0xFF, kMulti4},
                                         Decoded{0x20, kMulti2}, Decoded{0x2F, kMulti2}));

TEST(PlayModeTest, StateOutsideTheFiveModesHasNoCodeAndNoName) {
    for (const int state : {-1, 5, 100}) {
        EXPECT_EQ(PlayModeCode(state), 0);
        EXPECT_TRUE(PlayModeName(state).empty());
    }
}

// Every code stays inside kPlayModeMask, and the two firmware limits sit at Poly4 and Multi4.
TEST(PlayModeTest, CodesUseOnlyTheModeBitsAndFirmwareLimits) {
    for (int state = 0; state < kPlayModeCount; ++state)
        EXPECT_EQ(PlayModeCode(state) & ~kPlayModeMask, 0);
    EXPECT_EQ(kMaxPlayModePic18, kPoly4);
    EXPECT_EQ(kMaxPlayModePic16, kMulti4);
}

} // namespace
} // namespace zelton
