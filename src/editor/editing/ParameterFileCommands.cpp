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
                                             std::function<void(int)> showPreset,
                                             PresetTransfer& transfer,
                                             std::filesystem::path defaultFolder)
    : store_(store), dialogs_(dialogs), currentPreset_(std::move(currentPreset)),
      showPreset_(std::move(showPreset)), transfer_(transfer),
      defaultFolder_(std::move(defaultFolder)) {}

fs::path ParameterFileCommands::StartFolder() const {
    std::error_code error;
    if (!folder_.empty() && fs::is_directory(folder_, error)) {
        return folder_;
    }
    return defaultFolder_;
}

void ParameterFileCommands::Used(const fs::path& chosen) {
    if (chosen.has_parent_path()) {
        folder_ = chosen.parent_path();
    }
}

void ParameterFileCommands::SaveParameterFile() {
    const std::optional<std::filesystem::path> chosen = dialogs_.AskSavePath(
        {kSaveDialogTitle, kSaveDialogFilter, kFirstFilter, {}, StartFolder()});
    if (!chosen) {
        return;
    }
    Used(*chosen);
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
    const std::optional<std::filesystem::path> chosen = dialogs_.AskOpenPath(
        {kOpenDialogTitle, kOpenDialogFilter, kFirstFilter, lastOpenName_, StartFolder()});
    if (!chosen) {
        return;
    }
    // The name alone: the dialog opens in the folder last used, which a save may have changed.
    lastOpenName_ = chosen->filename().string();
    Used(*chosen);
    (void)LoadChosenFile(*chosen);
}

bool ParameterFileCommands::LoadChosenFile(const fs::path& file) {
    const int preset = currentPreset_();
    if (!store_.LoadPresetFromFile(preset, file)) {
        dialogs_.ShowError(kReadFileError, kFileErrorCaption);
        return false;
    }
    showPreset_(preset);
    transfer_.SendAllInRealTime();
    return true;
}

} // namespace zelton::editor
