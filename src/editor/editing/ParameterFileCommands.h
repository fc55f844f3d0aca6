#pragma once

#include "editor/editing/FileDialogs.h"
#include "editor/editing/PresetTransfer.h"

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

// Saving the current preset to a 17-byte parameter file and loading one into it. The dialogs
// open in the folder last used for parameter files, else in the user's documents folder.
class ParameterFileCommands {
public:
    // currentPreset reads the preset buttons' highlight; showPreset shows a preset on the window;
    // transfer sends a loaded preset with real-time sending on; defaultFolder is where the dialogs
    // open before any folder was used.
    ParameterFileCommands(TsnParam& store, FileDialogs& dialogs, std::function<int()> currentPreset,
                          std::function<void(int)> showPreset, PresetTransfer& transfer,
                          std::filesystem::path defaultFolder);

    // An existing target is first moved to its ".BAK" name, unless a file of that name exists
    // already: the first backup is never replaced. When the write fails, the backup just made is
    // moved back, so an aborted save leaves the disk as it was. A target reached through symbolic
    // links is the file they name (backed up beside it; the links stay); a target that is not a
    // regular file (a FIFO, a device, a directory) is neither moved nor written, and the save
    // shows the write error. Sends nothing.
    void SaveParameterFile();
    // Asks for a file, then LoadChosenFile.
    void LoadParameterFile();
    // The file read into the current preset, which is shown and, with real-time sending on, sent
    // whole as a recall sends it, so that the converter holds what the window shows. A failed
    // read shows the read error and leaves the preset and the window as they were, and sends
    // nothing; a failing send leaves the loaded preset shown and propagates. False when the file
    // could not be read.
    bool LoadChosenFile(const std::filesystem::path& file);

    // The folder last used for parameter files (empty: none yet), as the settings remember it.
    [[nodiscard]] const std::filesystem::path& Folder() const { return folder_; }
    void SetFolder(std::filesystem::path folder) { folder_ = std::move(folder); }

private:
    // The last folder used while it is a folder; the default one otherwise.
    [[nodiscard]] std::filesystem::path StartFolder() const;
    void Used(const std::filesystem::path& chosen);

    TsnParam& store_;
    FileDialogs& dialogs_;
    std::function<int()> currentPreset_;
    std::function<void(int)> showPreset_;
    PresetTransfer& transfer_;
    std::filesystem::path defaultFolder_;
    std::filesystem::path folder_;
    std::string lastOpenName_; // the open dialog keeps the last name chosen in it
};

} // namespace zelton::editor
