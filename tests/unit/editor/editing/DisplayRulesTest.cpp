/*
 * Checks the pure display rules. PlayModeLookFor gives a caption and colours for play-mode states
 * 0 to 4 and nothing outside them. ShownCcSwitches reads the four switches from the low bits of a
 * mode byte; ComposeModeByte builds a byte back from switches and state. LimitsFor gives what each
 * firmware kind allows.
 */
#include "editor/editing/DisplayRules.h"

#include "preset/PlayMode.h"

#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

TEST(DisplayRules, PlayModeLooks) {
    struct Case {
        int state;
        const char* caption;
        QColor background;
        QColor text;
    };
    const Case cases[] = {
        {0, "Mono", QColor(0, 128, 128), QColor(0, 255, 0)},
        {1, "Multi2", QColor(128, 0, 0), QColor(255, 0, 0)},
        {2, "Multi4", QColor(128, 0, 128), QColor(255, 0, 255)},
        {3, "Poly2", QColor(0, 128, 0), QColor(0, 255, 255)},
        {4, "Poly4", QColor(0, 0, 255), QColor(0, 255, 255)},
    };
    for (const Case& c : cases) {
        const auto look = PlayModeLookFor(c.state);
        ASSERT_TRUE(look.has_value()) << c.state;
        EXPECT_EQ(look->caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(look->background, c.background) << c.state;
        EXPECT_EQ(look->text, c.text) << c.state;
    }
    // States just outside 0 to 4, -1 and 5, have no look.
    EXPECT_FALSE(PlayModeLookFor(-1).has_value());
    EXPECT_FALSE(PlayModeLookFor(5).has_value());
}

// The four switches are bits 0 to 3. For 0x45, with low bits 0101, that gives
// {true,false,true,false}. In Mono only bit 0 is read and the other three always show on, so 0x00
// and 0x0E give {false,true,true,true}.
TEST(DisplayRules, MonoShowsOutputsOneToThreeOnWhateverTheirBits) {
    struct Case {
        std::uint8_t byte;
        int shownState;
        std::array<bool, 4> cc;
    };
    const Case cases[] = {
        {0x00, kMono, {false, true, true, true}},
        {0x01, kMono, {true, true, true, true}},
        {0x0E, kMono, {false, true, true, true}},
        {0x40, kMulti2, {false, false, false, false}},
        {0x45, kMulti2, {true, false, true, false}},
        {0xAA, kPoly4, {false, true, false, true}},
        // "Poly4" shown as "Multi4" under the PIC 16F876 limit follows its bits too.
        {0xA3, kMulti4, {true, true, false, false}},
    };
    for (const Case& c : cases) {
        // The byte is cast to int so a failure prints a number, not a character.
        EXPECT_EQ(ShownCcSwitches(c.byte, c.shownState), c.cc) << int(c.byte);
    }
}

// The low four bits are the switches, and the high bits are the state's code: 0x00 Mono, 0x40
// Multi2, 0x60 Multi4, 0x80 Poly2, 0xA0 Poly4. So all switches with Multi2 give 0x4F, and state 7
// adds no code, giving 0x0F.
TEST(DisplayRules, ModeByteIsTheCcBitsPlusTheCodeOfTheState) {
    const std::array<bool, 4> none{};
    const std::array<bool, 4> all{true, true, true, true};
    const std::array<bool, 4> mono{false, true, true, true};
    EXPECT_EQ(ComposeModeByte(mono, kMono), 0x0E);
    EXPECT_EQ(ComposeModeByte(none, kMulti4), 0x60);
    EXPECT_EQ(ComposeModeByte(all, kMulti2), 0x4F);
    EXPECT_EQ(ComposeModeByte(none, kPoly2), 0x80);
    EXPECT_EQ(ComposeModeByte(all, kPoly4), 0xAF);
    EXPECT_EQ(ComposeModeByte(all, 7), 0x0F);
}

// true allows play modes up to 4 and velocity to CV2; false caps play modes at 2 and has no
// velocity to CV2.
TEST(DisplayRules, FirmwareLimits) {
    EXPECT_EQ(LimitsFor(true).maxPlayMode, 4);
    EXPECT_TRUE(LimitsFor(true).velocityToCv2);
    EXPECT_EQ(LimitsFor(false).maxPlayMode, 2);
    EXPECT_FALSE(LimitsFor(false).velocityToCv2);
}

} // namespace
} // namespace zelton::editor
