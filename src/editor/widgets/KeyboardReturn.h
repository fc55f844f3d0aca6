#pragma once
// A window that a window of ours opened (the progress window, the channel dialog) gives the
// keyboard back to the window it came from when it goes, as a window manager does for its
// dialogs. Without one (a bare X server, a kiosk) the keyboard would be left with no window at
// all, and a user without a mouse could not go on.

class QWidget;

namespace zelton::editor {

// From the hide event of `closing`: its owner's window is activated again when no window of the
// program, or `closing` itself, is the active one.
void GiveKeyboardBack(QWidget& closing);

} // namespace zelton::editor
