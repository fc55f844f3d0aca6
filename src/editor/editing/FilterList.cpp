/*
 * Splits a bar-separated filter list into pairs of text and pattern, taking the fields in order.
 */
#include "editor/editing/FilterList.h"

namespace zelton::editor {

std::vector<FileFilter> ParseFilterList(std::string_view list) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // The <= lets a trailing bar yield one empty last field: "a|b|" gives "a", "b" and "", and the
    // unpaired "" is then dropped.
    while (start <= list.size()) {
        const std::size_t bar = list.find('|', start);
        const std::size_t end = bar == std::string_view::npos ? list.size() : bar;
        fields.emplace_back(list.substr(start, end - start));
        if (bar == std::string_view::npos) {
            break;
        }
        start = bar + 1;
    }

    std::vector<FileFilter> filters;
    // The i + 1 test stops before a text that has no pattern after it.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        filters.push_back({fields[i], fields[i + 1]});
    }
    return filters;
}

} // namespace zelton::editor
