/*
 * Checks how SaveTargetFor turns a chosen path into the file to write and its backup. A name
 * without an extension gets ".ZN3". An existing extension in any case, even an empty one, is kept.
 * The backup swaps only the last extension for ".BAK". Each NameCase row runs through the same
 * parameterized test.
 */
#include "editor/editing/ParameterFileName.h"

#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

// One row: the path as chosen, then the expected target and backup, both compared as text.
struct NameCase {
    const char* chosen;
    const char* target;
    const char* backup;
};

class SaveTargetRule : public ::testing::TestWithParam<NameCase> {};

TEST_P(SaveTargetRule, ExtensionAndBaseName) {
    const SaveTarget result = SaveTargetFor(GetParam().chosen);
    EXPECT_EQ(result.target.string(), GetParam().target);
    EXPECT_EQ(result.backup.string(), GetParam().backup);
}

// "a.b.c" keeps only "c" as its extension, so the backup is "a.b.BAK". A trailing space stays part
// of the name.
INSTANTIATE_TEST_SUITE_P(
    Names, SaveTargetRule,
    ::testing::Values(NameCase{"/home/u/test", "/home/u/test.ZN3", "/home/u/test.BAK"},
                      NameCase{"/home/u/test.ZN3", "/home/u/test.ZN3", "/home/u/test.BAK"},
                      NameCase{"/home/u/test.txt", "/home/u/test.txt", "/home/u/test.BAK"},
                      NameCase{"/home/u/test.zn3", "/home/u/test.zn3", "/home/u/test.BAK"},
                      NameCase{"/home/u/a.b.c", "/home/u/a.b.c", "/home/u/a.b.BAK"},
                      // a dot in a directory name is no extension of the file
                      NameCase{"/home/u.v/test", "/home/u.v/test.ZN3", "/home/u.v/test.BAK"},
                      NameCase{"test", "test.ZN3", "test.BAK"},
                      NameCase{"/home/u/test.", "/home/u/test.", "/home/u/test.BAK"},
                      NameCase{"/home/u/.ZN3", "/home/u/.ZN3", "/home/u/.BAK"},
                      NameCase{"/home/u/my preset ", "/home/u/my preset .ZN3",
                               "/home/u/my preset .BAK"}));

} // namespace
} // namespace zelton::editor
