#include "editor/storage/PresetFileLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace zelton::editor {

PresetFileLock::PresetFileLock(const EditorPaths& paths) {
    const QString userCopy = UserPresetFile(paths);
    for (const QString& file : PresetFilesToWrite(paths)) {
        if (file == userCopy) {
            QDir().mkpath(QFileInfo(file).absolutePath());
        }
        auto lock = std::make_unique<QLockFile>(file + QStringLiteral(".lock"));
        // Only a dead owner makes a lock stale: an editor may run for days.
        lock->setStaleLockTime(0);
        presetFile_ = file;
        if (lock->tryLock(0)) {
            lock_ = std::move(lock);
            outcome_ = Outcome::Locked;
            return;
        }
        if (lock->error() == QLockFile::LockFailedError) {
            outcome_ = Outcome::HeldByAnotherEditor;
            return;
        }
    }
    outcome_ = Outcome::NoLock;
}

PresetFileLock::~PresetFileLock() = default;

QString PresetsInUseText(const QString& presetFile) {
    return QStringLiteral("The presets in\n%1\nare open in another ZELTON editor.\n\n"
                          "Close that one first: this one ends without changing anything.")
        .arg(QDir::toNativeSeparators(presetFile));
}

} // namespace zelton::editor
