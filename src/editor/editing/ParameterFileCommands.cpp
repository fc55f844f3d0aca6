#include "editor/editing/ParameterFileCommands.h"

#include "editor/editing/ParameterFileName.h"
#include "editor/storage/RenameNoReplace.h"
#include "preset/PresetFile.h"
#include "preset/TsnParam.h"

#include <system_error>
#include <utility>

namespace zelton::editor {

namespace {

constexpr int kFirstFilter = 1; // the "*.ZN3" filter

namespace fs = std::filesystem;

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
    const SaveTarget chosenTarget = SaveTargetFor(chosen->string());

    // Through symbolic links the file they name is saved, and moved aside beside itself under its
    // own base name: the links stay and lead to the new content.
    std::error_code error;
    const fs::path file = FollowLinks(chosenTarget.target, error);
    // Only a regular file is moved aside and replaced: a FIFO, a device or a directory of the
    // chosen name stays as it is.
    if (error || NotARegularFile(file)) {
        dialogs_.ShowError(kWriteFileError, kFileErrorCaption);
        return;
    }
    const fs::path backup =
        file == chosenTarget.target ? chosenTarget.backup : SaveTargetFor(file.string()).backup;

    bool backedUp = false;
    if (fs::exists(fs::symlink_status(file, error))) {
        backedUp = RenameNoReplace(file, backup) == RenameResult::Renamed;
    }

    if (!store_.SavePresetToFile(currentPreset_(), file)) {
        if (backedUp) {
            (void)RenameNoReplace(backup, file);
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

    const int preset = currentPreset_();
    if (!store_.LoadPresetFromFile(preset, *chosen)) {
        dialogs_.ShowError(kReadFileError, kFileErrorCaption);
        return;
    }
    showPreset_(preset);
}

} // namespace zelton::editor
