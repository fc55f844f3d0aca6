#pragma once
// The preset file of one run of the editor, decided once at start and kept to the end: the file
// read, and the one file the presets are written to and locked, so that two editors can never
// both work on one set of presets and the last close win (see PresetFileLocation.h for the rule
// of where the copies lie).
//
// A file that exists and cannot be read (its mode, an error of the disk, a folder or a FIFO in
// its place) is never written over: the editor starts from its own presets, and writes them only
// to the per-user copy when that is another file and does not exist yet; otherwise nowhere.

#include "editor/storage/PresetFileLocation.h"

#include <QString>
#include <cstdint>
#include <system_error>
#include <vector>

namespace zelton::editor {

struct PresetFilePlan {
    enum class Read {
        Missing,    // no file: the editor starts from its own presets
        Read,       // `bytes` is what the file held
        Unreadable, // the file is there and `readError` says why it could not be read
    };

    QString readFile;
    Read read = Read::Missing;
    std::error_code readError;
    std::vector<std::uint8_t> bytes;
    // The file the presets are written to, the one the lock guards; empty when this run may
    // write none, and `writeError` then says why.
    QString writeFile;
    std::error_code writeError;

    // The file a second editor would be kept off: the one written, or the one read.
    [[nodiscard]] const QString& LockedFile() const {
        return writeFile.isEmpty() ? readFile : writeFile;
    }
};

// Reads the copy the location rule reads and decides where the presets go; creates the per-user
// folder when the per-user copy is to be written.
[[nodiscard]] PresetFilePlan PlanPresetFile(const EditorPaths& paths);

// Why `file` (links followed) cannot take a write that replaces it: none for a regular file or a
// missing one in a folder this process may write.
[[nodiscard]] std::error_code WhyNotWritable(const QString& file);

} // namespace zelton::editor
