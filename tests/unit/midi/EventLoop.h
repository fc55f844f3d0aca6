#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <chrono>

namespace zelton::midi::test {

// Runs Qt's event loop until the condition holds or the timeout passes; true when it holds.
// A short timer keeps the loop waking up so the condition is looked at again.
template <typename Condition>
bool ProcessEventsUntil(Condition condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const QDeadlineTimer deadline(timeout);
    QTimer wake;
    wake.start(std::chrono::milliseconds(20));
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Handles everything that is pending now without waiting.
inline void ProcessPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace zelton::midi::test
