#pragma once
// What assistive tools (a screen reader, through AT-SPI) find of the controls that draw
// themselves: the value label as a spin box named by the caption of its row, with its value and
// the text it shows; the toggle panel as a check box, checked when on; the gauge as a progress
// bar. A value or a toggle changed through the tool is changed as the user changes it with the
// keys: one step that reports itself to the owner (OnChange, OnClick), taken up by the window's
// loop after the tool's call has returned, so a handler that shows a box never holds the tool.
//
// Each control registers the factory when it is made, so every instance anywhere has them. The
// name is the control's accessible name, or its hint where it has none.

namespace zelton::controls {

void RegisterAccessibleControls();

} // namespace zelton::controls
