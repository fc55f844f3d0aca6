/*
 * Builds the preset file paths from the program directory and the per-user directory. The file
 * chosen for reading depends on whether the per-user file exists as a regular file at the time of
 * the call, and the write list starts with that choice.
 */
#include "editor/storage/PresetFileLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace zelton::editor {

EditorPaths EditorPaths::ForThisProgram() {
    return {QCoreApplication::applicationDirPath(),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)};
}

QString ProgramPresetFile(const EditorPaths& paths) {
    return QDir(paths.programDirectory).filePath(kPresetFileName);
}

QString UserPresetFile(const EditorPaths& paths) {
    return QDir(paths.userDataDirectory).filePath(kPresetFileName);
}

QString PresetFileToRead(const EditorPaths& paths) {
    const QString userCopy = UserPresetFile(paths);
    // QFileInfo follows links: a link to a regular file is a regular file here.
    return QFileInfo(userCopy).isFile() ? userCopy : ProgramPresetFile(paths);
}

QStringList PresetFilesToWrite(const EditorPaths& paths) {
    // With no user copy, the list is the program file followed by the user copy; when a user copy
    // exists, the list holds the user copy alone.
    QStringList files{PresetFileToRead(paths)};
    const QString userCopy = UserPresetFile(paths);
    if (files.front() != userCopy) {
        files << userCopy;
    }
    return files;
}

} // namespace zelton::editor
