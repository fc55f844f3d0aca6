#pragma once

#include "editor/editing/TogglePanels.h"

#include <QColor>
#include <optional>

namespace zelton::editor {

// Value written and sent for the chosen item of a controller list: item index - 1, so item 0
// ("----- none-------") gives -1, stored as 255 and sent as 0F 0F. Typed text that leaves no
// item chosen (index -1), or an index past the list, gives nothing: the byte must stay a
// controller number or 255, so such a change writes and sends nothing.
[[nodiscard]] std::optional<int> ControllerEditValue(int itemIndex);

// The colour a click leaves on a toggle panel that shows `current` (see ToggleKind).
[[nodiscard]] QColor ToggledColour(const QColor& current, const QColor& onColour, ToggleKind kind);

} // namespace zelton::editor
