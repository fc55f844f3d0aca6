#pragma once

#include "editor/editing/FileDialogs.h"

#include <functional>
#include <string>

namespace zelton {
class TsnParam;
}

namespace zelton::editor {

inline constexpr const char* kSaveDialogTitle = "Save ZELTON v3 Parameter File";
inline constexpr const char* kSaveDialogFilter =
    "ZLE Parameter File (*.ZN3) |*.ZN3|All Files (*.*)|*.*";
inline constexpr const char* kOpenDialogTitle = "Open ZELTON V3 Parameter File";
inline constexpr const char* kOpenDialogFilter =
    "ZEL Parameter file (*.ZN3)|*.ZN3|All files (*.*)|*.*";
inline constexpr const char* kFileErrorCaption = "File Error";
inline constexpr const char* kWriteFileError = "Write File Error - Abort Saving";
inline constexpr const char* kReadFileError = "Read File Error - Abort Loading";

// Saving the current preset to a 17-byte parameter file and loading one into it. Neither sends
// anything.
class ParameterFileCommands {
public:
    // currentPreset reads the preset buttons' highlight; showPreset shows a preset on the window.
    ParameterFileCommands(TsnParam& store, FileDialogs& dialogs, std::function<int()> currentPreset,
                          std::function<void(int)> showPreset);

    // An existing target is first moved to its ".BAK" name, unless a file of that name exists
    // already: the first backup is never replaced. When the write fails, the backup just made is
    // moved back, so an aborted save leaves the disk as it was. A target reached through symbolic
    // links is the file they name (backed up beside it; the links stay); a target that is not a
    // regular file (a FIFO, a device, a directory) is neither moved nor written, and the save
    // shows the write error.
    void SaveParameterFile();
    // A failed read leaves the preset and the window as they were.
    void LoadParameterFile();

private:
    TsnParam& store_;
    FileDialogs& dialogs_;
    std::function<int()> currentPreset_;
    std::function<void(int)> showPreset_;
    std::string lastOpenName_; // the open dialog keeps the last name chosen in it
};

} // namespace zelton::editor
