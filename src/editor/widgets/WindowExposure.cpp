#include "editor/widgets/WindowExposure.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace zelton::editor {

namespace {

// Input, timers and socket notifiers (the MIDI ports' notices) stay queued for the event loop.
constexpr QEventLoop::ProcessEventsFlags kWindowSystemOnly = QEventLoop::ExcludeUserInputEvents |
                                                             QEventLoop::ExcludeSocketNotifiers |
                                                             QEventLoop::X11ExcludeTimers;

} // namespace

bool IsExposed(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle != nullptr && handle->isExposed();
}

bool WaitUntilExposed(const QWidget& window, std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    while (!IsExposed(window)) {
        if (deadline.hasExpired()) {
            return false;
        }
        TakeWindowSystemNews();
        // The window system answers from another process: leave it the processor meanwhile.
        QThread::yieldCurrentThread();
    }
    return true;
}

void TakeWindowSystemNews() {
    QCoreApplication::processEvents(kWindowSystemOnly);
}

} // namespace zelton::editor
