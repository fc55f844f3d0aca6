/*
 * Tests two editing rules. ControllerEditValue maps a list index to the value to store, or to
 * nothing when no item is chosen. ToggledColour gives the colour a control takes when clicked, for
 * each ToggleKind. Each Toggle case is checked as one row of a table.
 */
#include "editor/editing/EditRules.h"

#include "editor/editing/Colours.h"

#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

// Index 0 is the "none" entry, so every index maps to one less than itself: 1 gives 0, 8 gives 7,
// and 128 gives 127.
TEST(ControllerEditValue, ItemIndexMinusOne) {
    EXPECT_EQ(ControllerEditValue(0), -1); // "----- none-------", stored as 255
    EXPECT_EQ(ControllerEditValue(1), 0);
    EXPECT_EQ(ControllerEditValue(8), 7);
    EXPECT_EQ(ControllerEditValue(128), 127);
}

TEST(ControllerEditValue, NoChosenItemGivesNothing) {
    // Typed text that matches no item leaves the list at -1; nothing past the last item exists.
    for (const int index : {-1, -2, 129, 255}) {
        // 128 is the last index that maps to a value, so 129 and anything beyond it give an empty
        // result, as do negative indices.
        EXPECT_FALSE(ControllerEditValue(index)) << index;
    }
}

// One row of the toggle table: the colour the control shows now, the on colour of its kind, and
// the colour the rule must return. The field what names the row in failure output.
struct ToggleCase {
    const char* what;
    QColor current;
    QColor onColour;
    ToggleKind kind;
    QColor result;
};

class Toggle : public ::testing::TestWithParam<ToggleCase> {};

// The colours are compared through rgb(), which always reports an opaque alpha, so only red, green
// and blue must match.
TEST_P(Toggle, FollowsThePanelsRule) {
    const ToggleCase& toggle = GetParam();
    EXPECT_EQ(ToggledColour(toggle.current, toggle.onColour, toggle.kind).rgb(),
              toggle.result.rgb())
        << toggle.what;
}

const QColor kFace(240, 240, 240); // a window face colour, as the Cc panels have before a show

// For a trigger, silver and any other colour turn to the on colour, and the on colour turns back
// to silver. For a switch, only silver turns on; the on colour, the window face and a colour
// foreign to the switch all go to silver.
INSTANTIATE_TEST_SUITE_P(
    Rule, Toggle,
    ::testing::Values(ToggleCase{"trigger silver", controls::kSilver, colours::kYellow,
                                 ToggleKind::Trigger, colours::kYellow},
                      ToggleCase{"trigger yellow", colours::kYellow, colours::kYellow,
                                 ToggleKind::Trigger, controls::kSilver},
                      ToggleCase{"trigger other", colours::kRed, colours::kYellow,
                                 ToggleKind::Trigger, colours::kYellow},
                      ToggleCase{"switch silver", controls::kSilver, colours::kRed,
                                 ToggleKind::Switch, colours::kRed},
                      ToggleCase{"switch on", colours::kRed, colours::kRed, ToggleKind::Switch,
                                 controls::kSilver},
                      ToggleCase{"Cc face colour", kFace, colours::kLime, ToggleKind::Switch,
                                 controls::kSilver},
                      ToggleCase{"switch in a foreign colour", colours::kYellow, colours::kBlue,
                                 ToggleKind::Switch, controls::kSilver},
                      ToggleCase{"silver given by name", QColor(0xC0, 0xC0, 0xC0, 255),
                                 colours::kGreen, ToggleKind::Switch, colours::kGreen}));

} // namespace
} // namespace zelton::editor
