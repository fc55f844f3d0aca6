#pragma once
// Where the editor keeps its four presets between runs: "zelton.par" beside the program, or the
// per-user copy in the user's data folder. One rule for reading and writing, so that edits are
// never left where the next start does not look:
//
// - a start reads the per-user copy when there is one, otherwise the copy beside the program;
// - the presets are written back to the file that a start reads when it takes the write,
//   otherwise to the per-user copy (its folder created), which from then on is the one read.
//
// Which of them one run reads, writes and locks is decided once, at start (PresetFilePlan.h).

#include <QString>
#include <QStringList>

namespace zelton::editor {

inline const QString kPresetFileName = QStringLiteral("zelton.par");

// The directories the editor works with: the executable's, and the per-user data folder.
struct EditorPaths {
    QString programDirectory;
    QString userDataDirectory;

    // The executable's directory and QStandardPaths::AppDataLocation.
    [[nodiscard]] static EditorPaths ForThisProgram();
};

[[nodiscard]] QString ProgramPresetFile(const EditorPaths& paths);
[[nodiscard]] QString UserPresetFile(const EditorPaths& paths);

// The copy a start reads: the per-user copy when it is a regular file (a link to one counts),
// otherwise the copy beside the program, which may be missing too.
[[nodiscard]] QString PresetFileToRead(const EditorPaths& paths);

// Where the presets are written, first choice first: the copy a start reads, then the per-user
// copy (once when they are the same).
[[nodiscard]] QStringList PresetFilesToWrite(const EditorPaths& paths);

} // namespace zelton::editor
