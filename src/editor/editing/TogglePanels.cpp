/*
 * Holds the one table of the Config page's toggle panels and the lookups over it. Rows() builds
 * the table on its first call, as a function-local static, and every other function reads that
 * same table. TogglePanelRows hands out a view of it, and TogglePanelRowFor finds a row by panel
 * number. IsBitSet and ToggleColour then turn a row and a preset byte into an on or off state and
 * the colour shown for it.
 */
#include "editor/editing/TogglePanels.h"

#include "editor/editing/Colours.h"

#include <algorithm>

namespace zelton::editor {

namespace {

// Built on first use, after the colour constants it copies.
const std::array<TogglePanelRow, 19>& Rows() {
    using enum ToggleKind;
    using namespace colours;
    // Bits 0 and 4 of the modulation byte belong to no row, so ComposeToggleBits always leaves
    // them 0. The range and mode bytes use only bits 0..3, and the trigger byte uses bits 0..4.
    static const std::array<TogglePanelRow, 19> rows = {{
        // "Cc": outputs 0..3 (the play mode code shares the byte, bits 5..7).
        {.panel = 28,
         .byte = kModeByte,
         .bit = 0,
         .kind = Switch,
         .onColour = kLime,
         .ccOutput = 0},
        {.panel = 29,
         .byte = kModeByte,
         .bit = 1,
         .kind = Switch,
         .onColour = kLime,
         .ccOutput = 1},
        {.panel = 30,
         .byte = kModeByte,
         .bit = 2,
         .kind = Switch,
         .onColour = kLime,
         .ccOutput = 2},
        {.panel = 31,
         .byte = kModeByte,
         .bit = 3,
         .kind = Switch,
         .onColour = kLime,
         .ccOutput = 3},
        // "Trig": GATE0..GATE3, then "Gate 5 ", the start/stop gate.
        {.panel = 13, .byte = kTriggerByte, .bit = 0, .kind = Trigger, .onColour = kYellow},
        {.panel = 14, .byte = kTriggerByte, .bit = 1, .kind = Trigger, .onColour = kYellow},
        {.panel = 16, .byte = kTriggerByte, .bit = 2, .kind = Trigger, .onColour = kYellow},
        {.panel = 19, .byte = kTriggerByte, .bit = 3, .kind = Trigger, .onColour = kYellow},
        {.panel = 2, .byte = kTriggerByte, .bit = 4, .kind = Trigger, .onColour = kYellow},
        // Velocity to CV1..CV3, then pitch bend to CV1..CV3.
        {.panel = 25, .byte = kModulationByte, .bit = 1, .kind = Switch, .onColour = kBlue},
        {.panel = 15, .byte = kModulationByte, .bit = 2, .kind = Switch, .onColour = kBlue},
        {.panel = 27, .byte = kModulationByte, .bit = 3, .kind = Switch, .onColour = kBlue},
        {.panel = 24, .byte = kModulationByte, .bit = 5, .kind = Switch, .onColour = kGreen},
        {.panel = 6, .byte = kModulationByte, .bit = 6, .kind = Switch, .onColour = kGreen},
        {.panel = 26, .byte = kModulationByte, .bit = 7, .kind = Switch, .onColour = kGreen},
        // "5V": CV0..CV3.
        {.panel = 20, .byte = kRangeByte, .bit = 0, .kind = Switch, .onColour = kRed},
        {.panel = 21, .byte = kRangeByte, .bit = 1, .kind = Switch, .onColour = kRed},
        {.panel = 22, .byte = kRangeByte, .bit = 2, .kind = Switch, .onColour = kRed},
        {.panel = 23, .byte = kRangeByte, .bit = 3, .kind = Switch, .onColour = kRed},
    }};
    return rows;
}

} // namespace

std::span<const TogglePanelRow> TogglePanelRows() {
    return Rows();
}

std::optional<TogglePanelRow> TogglePanelRowFor(int panel) {
    const auto& rows = Rows();
    // Linear search on the panel member. For example, 13 finds the first "Trig" row, while 7,
    // which no row holds, gives nothing.
    const auto found = std::ranges::find(rows, panel, &TogglePanelRow::panel);
    if (found == rows.end()) {
        return std::nullopt;
    }
    // The row comes back as a copy, not as a reference into the table.
    return *found;
}

bool IsBitSet(const TogglePanelRow& row, std::uint8_t byte) {
    // Shifts the row's bit down to bit 0. For example, bit 5 of 0x20 gives (0x20 >> 5) & 1 = 1, so
    // the panel is on.
    return ((byte >> row.bit) & 1U) != 0;
}

QColor ToggleColour(bool on, const QColor& onColour) {
    // Every panel that is off shows silver, whatever its kind; only the on-colour differs from row
    // to row.
    return on ? onColour : colours::kSilver;
}

} // namespace zelton::editor
