/*
 * Notes the monotonic time of the first paint event for any widget whose window has the given
 * object name. On the next event-loop turn it prints that time with the resident memory and exits
 * with status 0.
 */
#include "FirstPaintProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// Takes the first word after the six-character "VmRSS:" key. Returns -1 when the file is
// unreadable or lacks that line.
long long ResidentKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').front().toLongLong();
        }
    }
    return -1;
}

} // namespace

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event) {
    if (paintNs_ < 0 && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window()->objectName() == windowName_) {
        paintNs_ = MonotonicNs();
        // Measure the memory once the events the start-up queued have been handled.
        QTimer::singleShot(0, this, [this] { Report(); });
    }
    // Returning false lets every event reach its widget.
    return false;
}

void FirstPaintProbe::Report() {
    std::printf("paint_ns=%lld rss_kib=%lld\n", paintNs_, ResidentKib());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}
