#include "editor/storage/PresetFileLocation.h"

#include "preset/TsnParam.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <filesystem>

namespace zelton::editor {

namespace {

std::filesystem::path ToFsPath(const QString& path) {
    return {QFile::encodeName(path).toStdString()};
}

} // namespace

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
    QStringList files{PresetFileToRead(paths)};
    const QString userCopy = UserPresetFile(paths);
    if (files.front() != userCopy) {
        files << userCopy;
    }
    return files;
}

bool ReadPresetFile(TsnParam& store, const EditorPaths& paths) {
    const QString file = PresetFileToRead(paths);
    if (!QFileInfo(file).isFile()) {
        return false;
    }
    (void)store.LoadFromFile(ToFsPath(file));
    return true;
}

bool WritePresetFile(const TsnParam& store, const EditorPaths& paths) {
    const QString userCopy = UserPresetFile(paths);
    for (const QString& file : PresetFilesToWrite(paths)) {
        if (file == userCopy) {
            QDir().mkpath(QFileInfo(file).absolutePath());
        }
        if (store.SaveToFile(ToFsPath(file))) {
            return true;
        }
    }
    return false;
}

} // namespace zelton::editor
