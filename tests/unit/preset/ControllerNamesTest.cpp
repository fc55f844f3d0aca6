/*
 * Checks the controller list shown in the editor against the controller names. Item 0 is the none
 * entry and item c+1 is controller c, showing its name or, when it has none, "Controler n°" with
 * its number. The byte stored for a list choice maps back to that item: 255 is none, 0 to 127 are
 * controllers, and any other value has no item.
 */
#include "preset/ControllerNames.h"

#include <gtest/gtest.h>
#include <set>

namespace zelton {
namespace {

struct ListEntry {
    int item;
    const char* text;
};

class ControllerListTest : public testing::TestWithParam<ListEntry> {};

// Items are list positions, not controller numbers, so item 4 is controller 3.
TEST_P(ControllerListTest, EntryHasItsExactText) {
    const auto& texts = ControllerListTexts();
    EXPECT_EQ(texts[static_cast<std::size_t>(GetParam().item)], GetParam().text);
}

// Trailing blanks are part of the texts; "n\xC2\xB0" is "n" and the degree sign in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Entries, ControllerListTest,
    testing::Values(
        ListEntry{0, "----- none-------"}, ListEntry{1, "Bank Select"},
        ListEntry{2, "Modulation Wheel (coarse)"}, ListEntry{4, "Controler n\xC2\xB0 3"},
        ListEntry{10, "Controler n\xC2\xB0 9"}, ListEntry{8, "Volume (coarse)"},
        ListEntry{33, "Bank Select (fine)"}, ListEntry{36, "Controler n\xC2\xB0 35"},
        ListEntry{65, "Hold Pedal (on/off)  "}, ListEntry{66, "Portamento (on/off)  "},
        ListEntry{67, "Sustenuto Pedal (on/off)"}, ListEntry{68, "Soft Pedal (on/off)  "},
        ListEntry{71, "Sound Variation    "}, ListEntry{72, "Sound Timbre       "},
        ListEntry{73, "Sound Release Time "}, ListEntry{74, "Sound Attack Time"},
        ListEntry{75, "Sound Brightness "}, ListEntry{76, "Sound Control 6  "},
        ListEntry{79, "Sound Control 9  "}, ListEntry{80, "Sound Control 10 "},
        ListEntry{81, "General Purpose Button 1 (on/off)"}, ListEntry{85, "Controler n\xC2\xB0 84"},
        ListEntry{93, "Tremulo Level"}, ListEntry{96, "Phaser Level "},
        ListEntry{97, "Data Button increment"}, ListEntry{98, "Data Button decrement "},
        ListEntry{102, "Registered Parameter (coarse)"}, ListEntry{103, "Controler n\xC2\xB0 102"},
        ListEntry{120, "Controler n\xC2\xB0 119"}, ListEntry{121, "All Sound Off "},
        ListEntry{124, "All Notes Off "}, ListEntry{127, "Mono Operation"},
        ListEntry{128, "Poly Operation"}));

// The unnamed set is the six single numbers plus the four ranges filled below. Every controller 0
// to 127 is checked both ways: unnamed ones have an empty name and a numbered text, named ones
// show exactly their name.
TEST(ControllerNamesTest, ExactlyTheListedControllersHaveNoName) {
    std::set<int> unnamed = {3, 9, 14, 15, 35, 41};
    for (int c = 20; c <= 31; ++c)
        unnamed.insert(c);
    for (int c = 46; c <= 63; ++c)
        unnamed.insert(c);
    for (int c = 84; c <= 90; ++c)
        unnamed.insert(c);
    for (int c = 102; c <= 119; ++c)
        unnamed.insert(c);
    const auto& texts = ControllerListTexts();
    for (int controller = 0; controller < 128; ++controller) {
        // Entry 0 is the none item, so controller c sits at c+1.
        const auto& text = texts[static_cast<std::size_t>(controller) + 1];
        if (unnamed.count(controller)) {
            EXPECT_TRUE(ControllerName(controller).empty()) << controller;
            EXPECT_EQ(text, "Controler n\xC2\xB0 " + std::to_string(controller));
        } else {
            EXPECT_FALSE(ControllerName(controller).empty()) << controller;
            EXPECT_EQ(text, ControllerName(controller));
        }
    }
}

TEST(ControllerNamesTest, NoControllerOutsideZeroTo127HasAName) {
    EXPECT_TRUE(ControllerName(-1).empty());
    EXPECT_TRUE(ControllerName(128).empty());
    EXPECT_TRUE(ControllerName(255).empty());
}

struct ByteItem {
    int byte;
    int item;
};

class ControllerItemTest : public testing::TestWithParam<ByteItem> {};

TEST_P(ControllerItemTest, ByteShowsItsListItem) {
    EXPECT_EQ(ControllerItemForByte(GetParam().byte), GetParam().item);
}

// 255 selects none (item 0), 0 to 127 select items 1 to 128, and bytes 128 to 254 or values
// outside a byte give -1.
INSTANTIATE_TEST_SUITE_P(Bytes, ControllerItemTest,
                         testing::Values(ByteItem{255, 0}, ByteItem{0, 1}, ByteItem{3, 4},
                                         ByteItem{127, 128}, ByteItem{128, -1}, ByteItem{200, -1},
                                         ByteItem{254, -1}, ByteItem{-1, -1}, ByteItem{256, -1}));

// Round trip over every list item: no item stores a byte that shows a different item.
TEST(ControllerNamesTest, ItemStoresItsByteAndEveryItemComesBack) {
    EXPECT_EQ(ControllerByteForItem(0), 255);
    EXPECT_EQ(ControllerByteForItem(1), 0);
    EXPECT_EQ(ControllerByteForItem(128), 127);
    for (int item = 0; item < kControllerListSize; ++item)
        EXPECT_EQ(ControllerItemForByte(ControllerByteForItem(item)), item);
}

} // namespace
} // namespace zelton
