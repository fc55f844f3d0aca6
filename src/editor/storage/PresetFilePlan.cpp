#include "editor/storage/PresetFilePlan.h"

#include "preset/PresetBytes.h"
#include "preset/PresetFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <filesystem>
#include <unistd.h>

namespace zelton::editor {

namespace {

namespace fs = std::filesystem;

fs::path ToFsPath(const QString& path) {
    return {QFile::encodeName(path).toStdString()};
}

// Nothing at `file` (a link to nowhere counts as nothing: a write through it creates the file).
bool Absent(const QString& file) {
    std::error_code error;
    return fs::status(ToFsPath(file), error).type() == fs::file_type::not_found;
}

// The first file of `files` that can take the write, or the reason the first one cannot.
void ChooseWriteFile(PresetFilePlan& plan, const QStringList& files, const QString& userCopy) {
    plan.writeError.clear();
    for (const QString& file : files) {
        if (file == userCopy) {
            QDir().mkpath(QFileInfo(file).absolutePath());
        }
        const std::error_code why = WhyNotWritable(file);
        if (!why) {
            plan.writeFile = file;
            return;
        }
        if (!plan.writeError) {
            plan.writeError = why;
        }
    }
}

} // namespace

std::error_code WhyNotWritable(const QString& file) {
    std::error_code error;
    const fs::path target = FollowLinks(ToFsPath(file), error);
    if (error) {
        return error;
    }
    if (const std::error_code kind = NotARegularFile(target)) {
        return kind;
    }
    // A write goes to a new file beside the target and is renamed over it: the folder must take
    // it, and an existing target must be writable, as a plain open for writing would need.
    const bool exists = fs::exists(target, error);
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        return {errno, std::generic_category()};
    }
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return {errno, std::generic_category()};
    }
    return {};
}

PresetFilePlan PlanPresetFile(const EditorPaths& paths) {
    PresetFilePlan plan;
    plan.readFile = PresetFileToRead(paths);
    const QString userCopy = UserPresetFile(paths);
    std::error_code error;
    plan.bytes = ReadFilePrefix(ToFsPath(plan.readFile), kPresetFileSize, error);
    if (!error) {
        plan.read = PresetFilePlan::Read::Read;
    } else if (error == std::errc::no_such_file_or_directory) {
        plan.read = PresetFilePlan::Read::Missing;
    } else {
        plan.read = PresetFilePlan::Read::Unreadable;
        plan.readError = error;
    }

    if (plan.read != PresetFilePlan::Read::Unreadable) {
        ChooseWriteFile(plan, PresetFilesToWrite(paths), userCopy);
    } else if (plan.readFile != userCopy && Absent(userCopy)) {
        // A copy of the editor's own, which nobody had: the file that could not be read stays
        // as it is, and the next start reads this one.
        ChooseWriteFile(plan, {userCopy}, userCopy);
    } else {
        plan.writeError = error;
    }
    return plan;
}

} // namespace zelton::editor
