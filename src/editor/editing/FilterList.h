#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelton::editor {

struct FileFilter {
    std::string text;    // what the dialog shows, as written ("ZLE Parameter File (*.ZN3) ")
    std::string pattern; // one or more ';'-separated patterns ("*.ZN3")

    bool operator==(const FileFilter&) const = default;
};

// Splits "text|pattern|text|pattern" into its pairs; a trailing text without a pattern is
// dropped.
[[nodiscard]] std::vector<FileFilter> ParseFilterList(std::string_view list);

} // namespace zelton::editor
