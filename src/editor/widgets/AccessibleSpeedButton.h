#pragma once
// What a screen reader finds of a speed button: a push button named by its accessible name (or
// its caption, or its hint), which a tool presses as the user does; the preset buttons also
// selectable, the current one selected. Each button registers the factory when it is made.

namespace zelton::editor {

void RegisterAccessibleSpeedButton();

} // namespace zelton::editor
