#pragma once

#include <filesystem>

namespace zelton::editor {

enum class RenameResult {
    Renamed,
    TargetExists, // nothing moved: a file of the new name is kept as it is
    Failed,       // nothing moved
};

// Moves a file to a new name in one step, never replacing a file that already has the new name,
// even when one appears between a check and the move.
[[nodiscard]] RenameResult RenameNoReplace(const std::filesystem::path& from,
                                           const std::filesystem::path& to);

} // namespace zelton::editor
