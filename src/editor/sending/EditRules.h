#pragma once

#include "controls/TogglePanel.h"
#include "preset/PresetBytes.h"

#include <QColor>
#include <optional>
#include <span>

namespace zelton::editor {

// Value written and sent for the chosen item of a controller list: item index - 1, so item 0
// ("----- none-------") gives -1, stored as 255 and sent as 0F 0F. Typed text that leaves no
// item chosen (index -1), or an index past the list, gives nothing: the byte must stay a
// controller number or 255, so such a change writes and sends nothing.
[[nodiscard]] std::optional<int> ControllerEditValue(int itemIndex);

// How a click changes a toggle panel's colour.
enum class ToggleKind {
    Trigger, // the "Trig" and start/stop gate panels: on-colour becomes silver, any other colour
             // the on-colour
    Switch,  // every other panel: silver becomes the on-colour, any other colour silver
};

[[nodiscard]] QColor ToggledColour(const QColor& current, const QColor& onColour, ToggleKind kind);
[[nodiscard]] bool IsSilver(const QColor& colour);

inline const QColor kTriggerOnColour(255, 255, 0); // yellow
inline const QColor kRangeOnColour(255, 0, 0);     // red, "5V"
inline const QColor kVelocityOnColour(0, 0, 255);  // blue
inline const QColor kPitchBendOnColour(0, 128, 0); // green
inline const QColor kCcOnColour(0, 255, 0);        // lime

inline constexpr int kNoCcOutput = -1;

// One clickable panel of the Config tab: the byte its group composes, its toggle rule and
// on-colour, and for the "Cc" panels the output whose lists it enables.
struct TogglePanelEdit {
    int panel; // the number in the panel's name (Panel13 -> 13)
    ByteIndex byte;
    ToggleKind kind;
    QColor onColour;
    int ccOutput; // 0..3 for Panel28..Panel31, kNoCcOutput otherwise
};

// The nineteen toggle panels.
[[nodiscard]] std::span<const TogglePanelEdit> TogglePanelEdits();
// The entry of a panel number; nothing for a number that is not a toggle panel.
[[nodiscard]] std::optional<TogglePanelEdit> TogglePanelEditFor(int panel);

} // namespace zelton::editor
