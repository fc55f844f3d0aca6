/*
 * Tries once, without waiting, to take a lock file beside the preset file, and records which of
 * three outcomes happened. The lock is held for as long as this object keeps the QLockFile.
 */
#include "editor/storage/PresetFileLock.h"

#include <QDir>
#include <QLockFile>

namespace zelton::editor {

PresetFileLock::PresetFileLock(const QString& presetFile) : presetFile_(presetFile) {
    auto lock = std::make_unique<QLockFile>(presetFile + QStringLiteral(".lock"));
    // Only a dead owner makes a lock stale: an editor may run for days.
    lock->setStaleLockTime(0);
    // A timeout of 0 means a single attempt is made, with no retries.
    if (lock->tryLock(0)) {
        lock_ = std::move(lock);
        outcome_ = Outcome::Locked;
    } else if (lock->error() == QLockFile::LockFailedError) {
        outcome_ = Outcome::HeldByAnotherEditor;
    } else {
        outcome_ = Outcome::NoLock;
    }
}

PresetFileLock::~PresetFileLock() = default;

QString PresetsInUseText(const QString& presetFile) {
    return QStringLiteral("The presets in\n%1\nare open in another ZELTON editor.\n\n"
                          "Close that one first: this one ends without changing anything.")
        .arg(QDir::toNativeSeparators(presetFile));
}

} // namespace zelton::editor
