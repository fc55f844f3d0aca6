/*
 * Decides where the preset file lives: the program's directory when the process may create files
 * there, otherwise the per-user data directory.
 */
#include "editor/PresetFileLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace zelton::editor {

EditorPaths EditorPaths::ForThisProgram() {
    return {QCoreApplication::applicationDirPath(),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)};
}

bool IsWritableDirectory(const QString& directory) {
    const QFileInfo info(directory);
    // An empty path, or one that is missing or not a directory, counts as not writable, so the
    // caller falls back to the user data directory.
    if (directory.isEmpty() || !info.isDir()) {
        return false;
    }
    // access() asks the kernel, so read-only mounts and ACLs count, not only the mode bits.
    return ::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK | X_OK) == 0;
}

QString PresetFilePath(const EditorPaths& paths) {
    const QString directory = IsWritableDirectory(paths.programDirectory) ? paths.programDirectory
                                                                          : paths.userDataDirectory;
    return QDir(directory).filePath(kPresetFileName);
}

} // namespace zelton::editor
