/*
 * Holds two edit rules: the value that a controller list's chosen item writes, and the colour that
 * a click leaves on a toggle panel.
 */
#include "editor/editing/EditRules.h"

#include "editor/editing/Colours.h"
#include "preset/ControllerNames.h"

namespace zelton::editor {

std::optional<int> ControllerEditValue(int itemIndex) {
    if (itemIndex < 0 || itemIndex >= kControllerListSize) {
        return std::nullopt;
    }
    // Item 0 gives -1, and item 5 gives controller 4.
    return itemIndex - 1;
}

QColor ToggledColour(const QColor& current, const QColor& onColour, ToggleKind kind) {
    switch (kind) {
    case ToggleKind::Trigger:
        // A trigger counts as on only when it shows this panel's own colour; a switch counts as on
        // when it shows any on-colour.
        return controls::SameRgb(current, onColour) ? colours::kSilver : onColour;
    case ToggleKind::Switch:
        return IsOnColour(current) ? colours::kSilver : onColour;
    }
    return current;
}

} // namespace zelton::editor
