#pragma once
// Showing a window at once while the program's thread is busy: until the window system has
// exposed a new window, whatever is painted into it is dropped, and a busy thread never sees the
// exposure arrive.

#include <chrono>

class QWidget;

namespace zelton::editor {

[[nodiscard]] bool IsExposed(const QWidget& window);

// Returns once the window system has exposed the (shown) top-level window, or when `limit` has
// passed (false). Meanwhile it handles only what the window system says about windows and the
// events the program posted to itself: never a click, a key, a close request, a timer or a
// device's notice, so no handler runs.
bool WaitUntilExposed(const QWidget& window, std::chrono::milliseconds limit);

// Handles, once and without waiting, what the window system has said about windows so far (the
// same events as WaitUntilExposed).
void TakeWindowSystemNews();

} // namespace zelton::editor
