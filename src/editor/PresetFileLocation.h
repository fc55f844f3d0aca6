#pragma once
// Where the editor keeps its four presets between runs.

#include <QString>

namespace zelton::editor {

inline const QString kPresetFileName = QStringLiteral("zelton.par");

// The directories the editor works with. The program's directory holds the preset file beside
// the executable; the per-user data directory takes it when the program's directory is not
// writable (an installed program under /usr), for reading and writing alike, so that presets
// are never lost silently.
struct EditorPaths {
    QString programDirectory;
    QString userDataDirectory;

    // The executable's directory and QStandardPaths::AppDataLocation.
    [[nodiscard]] static EditorPaths ForThisProgram();
};

// True when files can be created in the directory (it exists and the process may write there).
[[nodiscard]] bool IsWritableDirectory(const QString& directory);

// The preset file "zelton.par": in the program's directory when that is writable, otherwise in
// the per-user data directory.
[[nodiscard]] QString PresetFilePath(const EditorPaths& paths);

} // namespace zelton::editor
