/*
 * A successful write clears both the told flag and any stored failure. A failure is told at once
 * unless the user is busy. While busy, a single-shot timer looks again every 100 ms.
 */
#include "editor/storage/AutosaveReport.h"

namespace zelton::editor {

AutosaveReport::AutosaveReport(std::function<bool()> busy,
                               std::function<void(std::error_code)> tell)
    : busy_(std::move(busy)), tell_(std::move(tell)) {
    wait_.setSingleShot(true);
    wait_.setInterval(kLookAgain);
    QObject::connect(&wait_, &QTimer::timeout, &wait_, [this] { TellWhenFree(); });
}

void AutosaveReport::Written(std::error_code result) {
    if (!result) {
        told_ = false;
        untold_.reset();
        wait_.stop();
        return;
    }
    // Once a failure has been told, later failures are dropped until a write succeeds.
    if (told_) {
        return;
    }
    untold_ = result;
    // A running timer will tell the newest stored error when it fires.
    if (!wait_.isActive()) {
        TellWhenFree();
    }
}

void AutosaveReport::TellWhenFree() {
    if (!untold_) {
        return;
    }
    if (busy_()) {
        wait_.start();
        return;
    }
    told_ = true;
    const std::error_code error = *untold_;
    untold_.reset();
    tell_(error);
}

} // namespace zelton::editor
