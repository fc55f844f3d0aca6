/*
 * Tests ParseFilterList, which splits a bar-separated file dialog filter into description and
 * pattern pairs. Each text is kept as written, down to a trailing blank, and a string with no
 * complete pair yields an empty list.
 */
#include "editor/editing/FilterList.h"

#include "editor/editing/ParameterFileCommands.h"

#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

TEST(FilterList, SaveDialogKeepsTheBlankBeforeTheFirstBar) {
    EXPECT_EQ(ParseFilterList(kSaveDialogFilter),
              (std::vector<FileFilter>{{"ZLE Parameter File (*.ZN3) ", "*.ZN3"},
                                       {"All Files (*.*)", "*.*"}}));
}

TEST(FilterList, OpenDialog) {
    EXPECT_EQ(ParseFilterList(kOpenDialogFilter),
              (std::vector<FileFilter>{{"ZEL Parameter file (*.ZN3)", "*.ZN3"},
                                       {"All files (*.*)", "*.*"}}));
}

TEST(FilterList, OddFieldsAndEmptyLists) {
    EXPECT_TRUE(ParseFilterList("").empty());
    EXPECT_TRUE(ParseFilterList("Text only").empty());
    // The lone "B" has no pattern after it, so only the A pair comes out, and the semicolon stays
    // inside its pattern.
    EXPECT_EQ(ParseFilterList("A|*.a;*.b|B"), (std::vector<FileFilter>{{"A", "*.a;*.b"}}));
    EXPECT_EQ(ParseFilterList("|"), (std::vector<FileFilter>{{"", ""}}));
}

} // namespace
} // namespace zelton::editor
