/*
 * Runs the busy wait on the standard monotonic steady clock.
 */
#include "editor/sending/WaitMilliseconds.h"

namespace zelton::editor {

void WaitMilliseconds(int n) {
    WaitMillisecondsOn<std::chrono::steady_clock>(n);
}

} // namespace zelton::editor
