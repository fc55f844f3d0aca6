#pragma once

class QWidget;

namespace zelton::editor {

// Moves a top-level window so that its frame is centred on its screen's available area.
void CentreOnScreen(QWidget& window);

} // namespace zelton::editor
