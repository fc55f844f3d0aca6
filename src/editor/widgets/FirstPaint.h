#pragma once
// Work that must not hold up the first frame of a window: it runs from the event loop just after
// the window's first paint has been handled (and its pixels handed to the window system), or
// when the part of the window that needs it is first shown.

#include <functional>

class QWidget;

namespace zelton::editor {

// Runs `action` once, after the first paint of `window`; never when the window is destroyed
// before. The action runs on the window's thread, from the event loop.
void AfterFirstPaint(QWidget& window, std::function<void()> action);

// Runs `action` once, when `widget` is first shown (before it is painted): for what only a page
// that is not shown at start needs.
void OnFirstShow(QWidget& widget, std::function<void()> action);

} // namespace zelton::editor
