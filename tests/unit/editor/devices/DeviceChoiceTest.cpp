// The device choice kept by name: which entry a list shows and selects for what was remembered
// and what is listed, and what the settings keep.

#include "editor/devices/DeviceChoice.h"

#include <gtest/gtest.h>

namespace zelton::editor::test {
namespace {

using Names = std::vector<std::string>;
// The entry Show offers when no device is listed and no name is remembered; in the "no device and
// no name" case it is the only entry, and nothing is selected (-1).
const std::string kNone = "No MIDI Output Device";

// One row: index and name go to Remember, where empty optionals stand for settings never written.
// listed goes to Show. entries and selected are what Show must return, and listedChoice is what
// Listed() answers afterwards. savedIndex and savedName are what the settings keep for the
// selected entry.
struct ShowCase {
    const char* what;
    std::optional<int> index;
    std::optional<std::string> name;
    Names listed;
    Names entries;
    int selected;
    bool listedChoice;
    // Stays -1 whenever the choice is not a listed device, even when a name is kept; the
    // not-connected rows keep "C" with savedIndex -1.
    int savedIndex;
    std::optional<std::string> savedName;
};

class DeviceChoiceShowTest : public ::testing::TestWithParam<ShowCase> {};

// Remember must come before Show, and both Saved queries take the selected index that Show
// returned.
TEST_P(DeviceChoiceShowTest, ShowsAndKeeps) {
    const ShowCase& c = GetParam();
    DeviceChoice choice;
    choice.Remember(c.index, c.name);
    const DeviceEntries shown = choice.Show(c.listed, kNone);
    EXPECT_EQ(shown.entries, c.entries);
    EXPECT_EQ(shown.selected, c.selected);
    EXPECT_EQ(choice.Listed(), c.listedChoice);
    EXPECT_EQ(choice.SavedIndex(shown.selected), c.savedIndex);
    EXPECT_EQ(choice.SavedName(shown.selected), c.savedName);
}

// For example, in "the name wins over the place" index 0 with name "B" in {"A","B"} selects 1. An
// unlisted name is added at the end, so "C" lands at index 2, which is the listed count.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceChoiceShowTest,
    ::testing::Values(
        ShowCase{"first start: the first device", {}, {}, {"A", "B"}, {"A", "B"}, 0, true, 0, "A"},
        ShowCase{"older settings: the place", 1, {}, {"A", "B"}, {"A", "B"}, 1, true, 1, "B"},
        ShowCase{"a place with no entry selects nothing",
                 5,
                 {},
                 {"A", "B"},
                 {"A", "B"},
                 -1,
                 false,
                 -1,
                 {}},
        ShowCase{"none remembered", -1, {}, {"A", "B"}, {"A", "B"}, -1, false, -1, {}},
        ShowCase{"the name wins over the place", 0, "B", {"A", "B"}, {"A", "B"}, 1, true, 1, "B"},
        ShowCase{"swapped order follows the name", 1, "B", {"B", "A"}, {"B", "A"}, 0, true, 0, "B"},
        ShowCase{"a name not listed shows as not connected and keeps no place",
                 1,
                 "C",
                 {"A", "B"},
                 {"A", "B", "C (not connected)"},
                 2,
                 false,
                 -1,
                 "C"},
        ShowCase{"not connected with no device at all",
                 0,
                 "C",
                 {},
                 {"C (not connected)"},
                 0,
                 false,
                 -1,
                 "C"},
        ShowCase{"no device and no name", {}, {}, {}, {kNone}, -1, false, -1, {}},
        ShowCase{"an empty name is no name", 1, "", {"A", "B"}, {"A", "B"}, 1, true, 1, "B"}),
    [](const ::testing::TestParamInfo<ShowCase>& info) {
        // Cases are named by position because the what texts hold spaces, which gtest does not
        // allow in test names.
        return "Case" + std::to_string(info.index);
    });

// The choice follows the name. When "B" goes it comes back as "B (not connected)" after the listed
// devices, and the choice waits. When "B" returns at another place, the selection moves to it
// (index 0).
TEST(DeviceChoiceTest, TheChoiceFollowsTheDeviceAsItGoesAndComesBackElsewhere) {
    DeviceChoice choice;
    choice.Remember(0, "B");
    choice.Show({"A", "B"}, kNone);
    EXPECT_TRUE(choice.Listed());

    const DeviceEntries gone = choice.Show({"A"}, kNone);
    EXPECT_EQ(gone.entries, (Names{"A", "B (not connected)"}));
    EXPECT_EQ(gone.selected, 1);
    EXPECT_TRUE(choice.Waiting());

    const DeviceEntries back = choice.Show({"B", "A"}, kNone);
    EXPECT_EQ(back.entries, (Names{"B", "A"}));
    EXPECT_EQ(back.selected, 0);
    EXPECT_FALSE(choice.Waiting());
}

// Picking the not-connected entry keeps "C" and the waiting. Picking listed "B" replaces the name,
// so "B" is selected later even though "C" is listed then.
TEST(DeviceChoiceTest, PickingTheNotConnectedEntryKeepsTheChoiceAndAListedOneTakesIt) {
    DeviceChoice choice;
    choice.Remember(0, "C");
    choice.Show({"A", "B"}, kNone);
    choice.Pick(2); // "C (not connected)"
    EXPECT_EQ(choice.Name(), "C");
    EXPECT_TRUE(choice.Waiting());
    choice.Pick(1);
    EXPECT_EQ(choice.Name(), "B");
    EXPECT_TRUE(choice.Listed());
    EXPECT_EQ(choice.Show({"B", "C"}, kNone).selected, 0);
}

// Before any Show, SavedIndex(-1) hands back what was remembered, or 0 when nothing was, so a
// first start takes the first device.
TEST(DeviceChoiceTest, BeforeAnyListingTheSettingsComeBackAsRead) {
    DeviceChoice choice;
    EXPECT_EQ(choice.SavedIndex(-1), 0) << "a first start chooses the first device";
    choice.Remember(3, "Zelton");
    EXPECT_EQ(choice.SavedIndex(-1), 3);
    EXPECT_EQ(choice.SavedName(-1), "Zelton");
}

} // namespace
} // namespace zelton::editor::test
