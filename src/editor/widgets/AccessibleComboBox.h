#pragma once
// What a screen reader finds of a list of the layout (TComboBox): a combo box named by its
// accessible name, with the chosen entry as its value, and as children the toolkit's own drop-down
// view (the entries, the chosen one selected) and, when the list takes typed text, its field.
// Each list registers the factory when it is made.

namespace zelton::editor {

void RegisterAccessibleComboBox();

} // namespace zelton::editor
