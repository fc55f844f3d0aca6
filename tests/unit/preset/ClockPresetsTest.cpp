/*
 * Checks the seven clock preset texts and the two-way map between list items and clock dividers.
 * Items 0 to 5 go to 96, 48, 24, 12, 6 and 3 and back. The Div by N item and items outside the
 * list have no divider, and any other divider shows Div by N.
 */
#include "preset/ClockPresets.h"

#include <gtest/gtest.h>

namespace zelton {
namespace {

TEST(ClockPresetsTest, SevenTextsWithTheirBlanks) {
    const std::array<std::string_view, kClockPresetCount> expected = {
        "  1 Bpm ", "  2 Bpm ", "  4 Bpm ", "  8 Bpm ", " 16 Bpm ", " 32 Bpm ", " Div by N "};
    EXPECT_EQ(ClockPresetTexts(), expected);
}

struct ItemDivider {
    int item;
    int divider;
};

class ClockPresetDividerTest : public testing::TestWithParam<ItemDivider> {};

TEST_P(ClockPresetDividerTest, ItemAndDividerGiveEachOther) {
    EXPECT_EQ(DividerForClockPreset(GetParam().item), GetParam().divider);
    EXPECT_EQ(ClockPresetForDivider(GetParam().divider), GetParam().item);
}

INSTANTIATE_TEST_SUITE_P(Presets, ClockPresetDividerTest,
                         testing::Values(ItemDivider{0, 96}, ItemDivider{1, 48}, ItemDivider{2, 24},
                                         ItemDivider{3, 12}, ItemDivider{4, 6}, ItemDivider{5, 3}));

TEST(ClockPresetsTest, DivByNHasNoDividerAndStandsForEveryOtherDivider) {
    EXPECT_EQ(DividerForClockPreset(kDivideByNItem), std::nullopt);
    EXPECT_EQ(DividerForClockPreset(-1), std::nullopt);
    EXPECT_EQ(DividerForClockPreset(7), std::nullopt);
    // Neighbours of preset dividers such as 23, 25, 95 and 97, along with 0 and 255, show that
    // only exact preset values get their own item.
    for (const int divider : {0, 1, 2, 4, 5, 23, 25, 95, 97, 192, 255})
        EXPECT_EQ(ClockPresetForDivider(divider), kDivideByNItem) << divider;
}

} // namespace
} // namespace zelton
