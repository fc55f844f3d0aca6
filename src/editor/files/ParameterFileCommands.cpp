/*
 * Saves the current preset to a parameter file the user picks, and loads one into it, through the
 * file dialogs and the preset store. Before writing, saving renames an existing file to its backup
 * name, so that a failed write can put the file back. Loading remembers the chosen name to offer
 * it next time, and redraws the preset only after a successful load.
 */
#include "editor/files/ParameterFileCommands.h"

#include "editor/files/ParameterFileName.h"
#include "editor/files/RenameNoReplace.h"
#include "preset/TsnParam.h"

#include <system_error>
#include <utility>

namespace zelton::editor {

namespace {

constexpr int kFirstFilter = 1; // the "*.ZN3" filter

// Only a file is moved aside; a directory of the chosen name stays where it is and the write
// into it fails with the usual message.
bool IsFileToBackUp(const std::filesystem::path& path) {
    std::error_code error;
    // symlink_status does not follow a link, so a link is moved aside itself, not its target. With
    // the error_code overload, a failed query gives false instead of throwing.
    const auto status = std::filesystem::symlink_status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

} // namespace

ParameterFileCommands::ParameterFileCommands(TsnParam& store, FileDialogs& dialogs,
                                             std::function<int()> currentPreset,
                                             std::function<void(int)> showPreset)
    : store_(store), dialogs_(dialogs), currentPreset_(std::move(currentPreset)),
      showPreset_(std::move(showPreset)) {}

void ParameterFileCommands::SaveParameterFile() {
    const std::optional<std::filesystem::path> chosen =
        dialogs_.AskSavePath({kSaveDialogTitle, kSaveDialogFilter, kFirstFilter, {}});
    if (!chosen) {
        return;
    }
    const SaveTarget target = SaveTargetFor(chosen->string());

    bool backedUp = false;
    if (IsFileToBackUp(target.target)) {
        // Only a rename that really happened counts; any other result leaves backedUp false, so a
        // failed write never moves back a backup this save did not make.
        backedUp = RenameNoReplace(target.target, target.backup) == RenameResult::Renamed;
    }

    if (!store_.SavePresetToFile(currentPreset_(), target.target)) {
        if (backedUp) {
            (void)RenameNoReplace(target.backup, target.target);
        }
        dialogs_.ShowError(kWriteFileError, kFileErrorCaption);
    }
}

void ParameterFileCommands::LoadParameterFile() {
    const std::optional<std::filesystem::path> chosen =
        dialogs_.AskOpenPath({kOpenDialogTitle, kOpenDialogFilter, kFirstFilter, lastOpenName_});
    if (!chosen) {
        return;
    }
    lastOpenName_ = chosen->string();

    // Read once, so the preset loaded and the preset redrawn are the same even if the highlight
    // changes in between.
    const int preset = currentPreset_();
    if (!store_.LoadPresetFromFile(preset, *chosen)) {
        dialogs_.ShowError(kReadFileError, kFileErrorCaption);
        return;
    }
    showPreset_(preset);
}

} // namespace zelton::editor
