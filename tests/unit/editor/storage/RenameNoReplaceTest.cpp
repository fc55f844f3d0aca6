/*
 * Checks that RenameNoReplace moves a file only to a name that is free, and that it reports the
 * outcome as Renamed, TargetExists or Failed. When it refuses, both files are left as they were.
 */
#include "editor/storage/RenameNoReplace.h"

#include "TempDirectory.h"

#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

using zelton::test::ReadBytes;
using zelton::test::TempDirectory;
using zelton::test::WriteBytes;

TEST(RenameNoReplace, MovesAFileToAFreeName) {
    TempDirectory dir;
    WriteBytes(dir / "a", {1, 2, 3});
    EXPECT_EQ(RenameNoReplace(dir / "a", dir / "b"), RenameResult::Renamed);
    EXPECT_FALSE(std::filesystem::exists(dir / "a"));
    EXPECT_EQ(ReadBytes(dir / "b"), (std::vector<std::uint8_t>{1, 2, 3}));
}

// The target is taken, so the call gives TargetExists, and each file still holds its own single
// byte: neither was moved nor overwritten.
TEST(RenameNoReplace, NeverReplacesAnExistingFile) {
    TempDirectory dir;
    WriteBytes(dir / "a", {1});
    WriteBytes(dir / "b", {2});
    EXPECT_EQ(RenameNoReplace(dir / "a", dir / "b"), RenameResult::TargetExists);
    EXPECT_EQ(ReadBytes(dir / "a"), std::vector<std::uint8_t>{1});
    EXPECT_EQ(ReadBytes(dir / "b"), std::vector<std::uint8_t>{2});
}

// With no source there is nothing to move: the call gives Failed and creates no target.
TEST(RenameNoReplace, MissingSourceFails) {
    TempDirectory dir;
    EXPECT_EQ(RenameNoReplace(dir / "a", dir / "b"), RenameResult::Failed);
    EXPECT_FALSE(std::filesystem::exists(dir / "b"));
}

} // namespace
} // namespace zelton::editor
