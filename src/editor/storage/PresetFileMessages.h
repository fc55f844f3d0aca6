#pragma once
// What the editor tells the user about its preset file: a file that cannot be read at start, a
// write that failed (the autosave's, or the close's), each naming the file and the reason.

#include "editor/storage/PresetFilePlan.h"

#include <QString>
#include <system_error>

namespace zelton::editor {

// A file error in words ("it is a folder", "Permission denied").
[[nodiscard]] QString FileErrorText(const std::error_code& error);

// At start, for a plan whose file could not be read: what the editor works on, and where (if
// anywhere) it saves the edits.
[[nodiscard]] QString UnreadablePresetsText(const PresetFilePlan& plan);

// The autosave could not write the presets; it tries again.
[[nodiscard]] QString AutosaveFailedText(const QString& file, const std::error_code& error);

// At close: the presets are not on the disk, and why; `error` is the failed write's result when
// the plan has a file to write.
[[nodiscard]] QString PresetsNotSavedText(const PresetFilePlan& plan, const std::error_code& error);

} // namespace zelton::editor
