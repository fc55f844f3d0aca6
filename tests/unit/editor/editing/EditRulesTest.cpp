#include "editor/sending/EditRules.h"

#include <gtest/gtest.h>
#include <set>

namespace zelton::editor {
namespace {

TEST(ControllerEditValue, ItemIndexMinusOne) {
    EXPECT_EQ(ControllerEditValue(0), -1); // "----- none-------", stored as 255
    EXPECT_EQ(ControllerEditValue(1), 0);
    EXPECT_EQ(ControllerEditValue(8), 7);
    EXPECT_EQ(ControllerEditValue(128), 127);
}

TEST(ControllerEditValue, NoChosenItemGivesNothing) {
    // Typed text that matches no item leaves the list at -1; nothing past the last item exists.
    for (const int index : {-1, -2, 129, 255}) {
        EXPECT_FALSE(ControllerEditValue(index)) << index;
    }
}

struct ToggleCase {
    const char* what;
    QColor current;
    QColor onColour;
    ToggleKind kind;
    QColor result;
};

class Toggle : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(Toggle, FollowsThePanelsRule) {
    const ToggleCase& toggle = GetParam();
    EXPECT_EQ(ToggledColour(toggle.current, toggle.onColour, toggle.kind).rgb(),
              toggle.result.rgb())
        << toggle.what;
}

const QColor kFace(240, 240, 240); // a window face colour, as the Cc panels have before a show

INSTANTIATE_TEST_SUITE_P(
    Rule, Toggle,
    ::testing::Values(ToggleCase{"trigger silver", controls::kSilver, kTriggerOnColour,
                                 ToggleKind::Trigger, kTriggerOnColour},
                      ToggleCase{"trigger yellow", kTriggerOnColour, kTriggerOnColour,
                                 ToggleKind::Trigger, controls::kSilver},
                      ToggleCase{"trigger other", kRangeOnColour, kTriggerOnColour,
                                 ToggleKind::Trigger, kTriggerOnColour},
                      ToggleCase{"switch silver", controls::kSilver, kRangeOnColour,
                                 ToggleKind::Switch, kRangeOnColour},
                      ToggleCase{"switch on", kRangeOnColour, kRangeOnColour, ToggleKind::Switch,
                                 controls::kSilver},
                      ToggleCase{"Cc face colour", kFace, kCcOnColour, ToggleKind::Switch,
                                 controls::kSilver},
                      ToggleCase{"switch in a foreign colour", kTriggerOnColour, kVelocityOnColour,
                                 ToggleKind::Switch, controls::kSilver},
                      ToggleCase{"silver given by name", QColor(0xC0, 0xC0, 0xC0, 255),
                                 kPitchBendOnColour, ToggleKind::Switch, kPitchBendOnColour}));

TEST(TogglePanels, NineteenPanelsInTheirGroups) {
    struct Group {
        ByteIndex byte;
        std::set<int> panels;
        ToggleKind kind;
    };
    const Group groups[] = {
        {kModeByte, {28, 29, 30, 31}, ToggleKind::Switch},
        {kTriggerByte, {13, 14, 16, 19, 2}, ToggleKind::Trigger},
        {kModulationByte, {25, 15, 27, 24, 6, 26}, ToggleKind::Switch},
        {kRangeByte, {20, 21, 22, 23}, ToggleKind::Switch},
    };
    EXPECT_EQ(TogglePanelEdits().size(), 19u);
    for (const Group& group : groups) {
        for (const int panel : group.panels) {
            const auto edit = TogglePanelEditFor(panel);
            ASSERT_TRUE(edit) << "Panel" << panel;
            EXPECT_EQ(edit->byte, group.byte) << "Panel" << panel;
            EXPECT_EQ(edit->kind, group.kind) << "Panel" << panel;
            EXPECT_EQ(edit->ccOutput, group.byte == kModeByte ? panel - 28 : kNoCcOutput);
        }
    }
    EXPECT_FALSE(TogglePanelEditFor(7)); // the play-mode frame
    EXPECT_FALSE(TogglePanelEditFor(17));
}

TEST(TogglePanels, OnColours) {
    EXPECT_EQ(TogglePanelEditFor(2)->onColour, QColor(255, 255, 0));
    EXPECT_EQ(TogglePanelEditFor(20)->onColour, QColor(255, 0, 0));
    EXPECT_EQ(TogglePanelEditFor(15)->onColour, QColor(0, 0, 255));
    EXPECT_EQ(TogglePanelEditFor(6)->onColour, QColor(0, 128, 0));
    EXPECT_EQ(TogglePanelEditFor(31)->onColour, QColor(0, 255, 0));
}

} // namespace
} // namespace zelton::editor
