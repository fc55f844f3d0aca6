/*
 * Decides how Config-tab edits become values: a controller list item maps to the value to store,
 * and a click on a toggle panel flips its colour according to its kind. The nineteen toggle panels
 * live in one static table that both the full list and the lookup by panel number read. Colours
 * are compared by red, green and blue only.
 */
#include "editor/sending/EditRules.h"

#include "preset/ControllerNames.h"

#include <algorithm>
#include <array>

namespace zelton::editor {

namespace {

// Alpha is ignored, so two colours that differ only in transparency count as the same.
bool SameRgb(const QColor& a, const QColor& b) {
    return a.red() == b.red() && a.green() == b.green() && a.blue() == b.blue();
}

// Built on first use, after the colour constants it copies.
const std::array<TogglePanelEdit, 19>& TogglePanels() {
    static const std::array<TogglePanelEdit, 19> panels = {{
        {28, kModeByte, ToggleKind::Switch, kCcOnColour, 0},
        {29, kModeByte, ToggleKind::Switch, kCcOnColour, 1},
        {30, kModeByte, ToggleKind::Switch, kCcOnColour, 2},
        {31, kModeByte, ToggleKind::Switch, kCcOnColour, 3},
        {13, kTriggerByte, ToggleKind::Trigger, kTriggerOnColour, kNoCcOutput},
        {14, kTriggerByte, ToggleKind::Trigger, kTriggerOnColour, kNoCcOutput},
        {16, kTriggerByte, ToggleKind::Trigger, kTriggerOnColour, kNoCcOutput},
        {19, kTriggerByte, ToggleKind::Trigger, kTriggerOnColour, kNoCcOutput},
        {2, kTriggerByte, ToggleKind::Trigger, kTriggerOnColour, kNoCcOutput},
        {25, kModulationByte, ToggleKind::Switch, kVelocityOnColour, kNoCcOutput},
        {15, kModulationByte, ToggleKind::Switch, kVelocityOnColour, kNoCcOutput},
        {27, kModulationByte, ToggleKind::Switch, kVelocityOnColour, kNoCcOutput},
        {24, kModulationByte, ToggleKind::Switch, kPitchBendOnColour, kNoCcOutput},
        {6, kModulationByte, ToggleKind::Switch, kPitchBendOnColour, kNoCcOutput},
        {26, kModulationByte, ToggleKind::Switch, kPitchBendOnColour, kNoCcOutput},
        {20, kRangeByte, ToggleKind::Switch, kRangeOnColour, kNoCcOutput},
        {21, kRangeByte, ToggleKind::Switch, kRangeOnColour, kNoCcOutput},
        {22, kRangeByte, ToggleKind::Switch, kRangeOnColour, kNoCcOutput},
        {23, kRangeByte, ToggleKind::Switch, kRangeOnColour, kNoCcOutput},
    }};
    return panels;
}

} // namespace

std::optional<int> ControllerEditValue(int itemIndex) {
    // The index must lie in 0 to kControllerListSize - 1; an index equal to the size is already
    // past the list.
    if (itemIndex < 0 || itemIndex >= kControllerListSize) {
        return std::nullopt;
    }
    // Item 0 gives -1 and item 5 gives 4.
    return itemIndex - 1;
}

bool IsSilver(const QColor& colour) {
    return SameRgb(colour, controls::kSilver);
}

// A Trigger compares against its on-colour, a Switch against silver. With a yellow on-colour, a
// Trigger that is yellow turns silver and one that is red turns yellow. A Switch that is silver
// turns to its on-colour, and one that is red turns silver.
QColor ToggledColour(const QColor& current, const QColor& onColour, ToggleKind kind) {
    switch (kind) {
    case ToggleKind::Trigger:
        return SameRgb(current, onColour) ? controls::kSilver : onColour;
    case ToggleKind::Switch:
        return IsSilver(current) ? onColour : controls::kSilver;
    }
    // This is reached only for a kind value outside the enum, and it leaves the colour unchanged.
    return current;
}

// The span views the static array, so it stays valid for the rest of the run.
std::span<const TogglePanelEdit> TogglePanelEdits() {
    return TogglePanels();
}

std::optional<TogglePanelEdit> TogglePanelEditFor(int panel) {
    const auto& panels = TogglePanels();
    // The search matches on the panel field and stops at the first hit. The panel numbers in the
    // table are all distinct, so the result is a copy of the one entry.
    const auto found = std::ranges::find(panels, panel, &TogglePanelEdit::panel);
    if (found == panels.end()) {
        return std::nullopt;
    }
    return *found;
}

} // namespace zelton::editor
