#pragma once
// Children that follow their parent's size: a bar along the top or bottom edge keeps its height
// and takes the full width, a client child takes what is left. Laid out at once when asked, not
// on the next show, so pages that were never shown already have their real sizes.

class QWidget;

namespace zelton::editor {

enum class Align { Top, Bottom, Client };

void SetAlign(QWidget* child, Align align);

// Places the aligned children of `parent` (in the order they were created) and then theirs.
void ApplyAlignment(QWidget* parent);

} // namespace zelton::editor
