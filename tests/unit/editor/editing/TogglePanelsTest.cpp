// The toggle panel table against the layout's documented panels: which byte and bit each panel
// stands for, how a click changes it and its on-colour; and the bytes composed back from it.

#include "editor/editing/TogglePanels.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace zelton::editor {
namespace {

// The expected table rows for one documented group: panels[i] must sit at bits[i] of byte.
struct Group {
    const char* name;
    ByteIndex byte;
    std::vector<int> panels; // in the order of their bits
    std::vector<int> bits;
    ToggleKind kind;
    QColor onColour;
};

// Velocity and pitch bend share the modulation byte, at bits 1 to 3 and 5 to 7. Bits 0 and 4 are
// therefore unused, which gives the 0xEE mask below.
const Group kGroups[] = {
    {"Cc", kModeByte, {28, 29, 30, 31}, {0, 1, 2, 3}, ToggleKind::Switch, QColor(0, 255, 0)},
    {"Trig",
     kTriggerByte,
     {13, 14, 16, 19, 2},
     {0, 1, 2, 3, 4},
     ToggleKind::Trigger,
     QColor(255, 255, 0)},
    {"velocity", kModulationByte, {25, 15, 27}, {1, 2, 3}, ToggleKind::Switch, QColor(0, 0, 255)},
    {"pitch bend", kModulationByte, {24, 6, 26}, {5, 6, 7}, ToggleKind::Switch, QColor(0, 128, 0)},
    {"5V", kRangeByte, {20, 21, 22, 23}, {0, 1, 2, 3}, ToggleKind::Switch, QColor(255, 0, 0)},
};

TEST(TogglePanels, NineteenPanelsInTheirGroups) {
    // The groups list 4 + 5 + 3 + 3 + 4 = 19 panels. With no panel counted twice, every row
    // belongs to one of the groups.
    EXPECT_EQ(TogglePanelRows().size(), 19u);
    std::set<int> numbers;
    for (const TogglePanelRow& row : TogglePanelRows()) {
        EXPECT_TRUE(numbers.insert(row.panel).second) << "Panel" << row.panel << " twice";
    }
    for (const Group& group : kGroups) {
        for (std::size_t i = 0; i < group.panels.size(); ++i) {
            const int panel = group.panels[i];
            const auto row = TogglePanelRowFor(panel);
            ASSERT_TRUE(row) << "Panel" << panel;
            EXPECT_EQ(row->byte, group.byte) << "Panel" << panel;
            EXPECT_EQ(row->bit, group.bits[i]) << "Panel" << panel;
            EXPECT_EQ(row->kind, group.kind) << "Panel" << panel;
            EXPECT_EQ(row->onColour, group.onColour) << "Panel" << panel;
            // Only the mode byte's panels carry a Cc output, numbered from panel 28: panel 30
            // gives output 2.
            EXPECT_EQ(row->ccOutput, group.byte == kModeByte ? panel - 28 : kNoCcOutput);
        }
    }
    EXPECT_FALSE(TogglePanelRowFor(7)); // the play-mode frame
    EXPECT_FALSE(TogglePanelRowFor(17));
}

TEST(TogglePanels, EveryByteComposesBackFromItsPanelsWithOnlyItsOwnBits) {
    struct ByteCase {
        ByteIndex byte;
        std::uint8_t usedBits;
    };
    const ByteCase bytes[] = {
        {kModeByte, 0x0F}, {kTriggerByte, 0x1F}, {kModulationByte, 0xEE}, {kRangeByte, 0x0F}};
    for (const ByteCase& b : bytes) {
        for (int value = 0; value < 256; ++value) {
            const auto byte = static_cast<std::uint8_t>(value);
            // Every byte value is split into its panel bits and composed back: the modulation byte
            // 0xFF comes back as 0xEE, because bits 0 and 4 belong to no panel.
            const std::uint8_t composed = ComposeToggleBits(
                b.byte, [&](const TogglePanelRow& row) { return IsBitSet(row, byte); });
            ASSERT_EQ(composed, value & b.usedBits) << "byte " << int(b.byte) << " value " << value;
        }
    }
}

TEST(TogglePanels, SilverIsOffAndEveryOtherColourIsOn) {
    // Only the exact colour 192,192,192 counts as off. 192,192,193 is already on.
    EXPECT_FALSE(IsOnColour(QColor(192, 192, 192)));
    EXPECT_FALSE(IsOnColour(QColor(0xC0, 0xC0, 0xC0, 0))) << "alpha plays no part";
    for (const QColor& c : {QColor(0, 255, 0), QColor(212, 208, 200), QColor(240, 240, 240),
                            QColor(192, 192, 193), QColor(0, 0, 0)}) {
        EXPECT_TRUE(IsOnColour(c)) << c.name().toStdString();
    }
    // ToggleColour returns the group's on-colour when the panel is set, and silver otherwise.
    EXPECT_EQ(ToggleColour(true, QColor(255, 0, 0)), QColor(255, 0, 0));
    EXPECT_EQ(ToggleColour(false, QColor(255, 0, 0)), QColor(192, 192, 192));
}

} // namespace
} // namespace zelton::editor
