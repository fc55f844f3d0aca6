#pragma once

#include <filesystem>
#include <string>

namespace zelton::editor {

inline constexpr const char* kParameterFileExtension = ".ZN3";
inline constexpr const char* kBackupExtension = ".BAK";

// Where a parameter file chosen in the save dialog is written, and where an existing file of
// that name is moved first.
struct SaveTarget {
    std::filesystem::path target;
    std::filesystem::path backup;
};

// The name is the part after the last '/'; the extension is the part of the name from its last
// '.', dot included, and empty when the name has no dot. A name without an extension gets ".ZN3"
// and keeps the whole name as its base; any other name is written as chosen and its base is the
// name without the extension. The backup is the base followed by ".BAK", in the same directory.
[[nodiscard]] SaveTarget SaveTargetFor(const std::string& chosenPath);

} // namespace zelton::editor
