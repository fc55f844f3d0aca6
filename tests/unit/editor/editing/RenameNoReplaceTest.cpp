/*
 * Checks the three outcomes of RenameNoReplace inside a fresh temporary directory. A move to a
 * free name removes the source and keeps its bytes. An existing target is refused and leaves both
 * files untouched. A missing source fails without creating the target.
 */
#include "editor/files/RenameNoReplace.h"

#include "TempDirectory.h"

#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

using test::ReadAll;
using test::TempDirectory;
using test::WriteAll;

TEST(RenameNoReplace, MovesAFileToAFreeName) {
    TempDirectory dir;
    WriteAll(dir / "a", {1, 2, 3});
    EXPECT_EQ(RenameNoReplace(dir / "a", dir / "b"), RenameResult::Renamed);
    EXPECT_FALSE(std::filesystem::exists(dir / "a"));
    EXPECT_EQ(ReadAll(dir / "b"), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(RenameNoReplace, NeverReplacesAnExistingFile) {
    TempDirectory dir;
    WriteAll(dir / "a", {1});
    WriteAll(dir / "b", {2});
    // Both files keep their own bytes afterwards, which shows the target was never written.
    EXPECT_EQ(RenameNoReplace(dir / "a", dir / "b"), RenameResult::TargetExists);
    EXPECT_EQ(ReadAll(dir / "a"), std::vector<std::uint8_t>{1});
    EXPECT_EQ(ReadAll(dir / "b"), std::vector<std::uint8_t>{2});
}

TEST(RenameNoReplace, MissingSourceFails) {
    TempDirectory dir;
    EXPECT_EQ(RenameNoReplace(dir / "a", dir / "b"), RenameResult::Failed);
    EXPECT_FALSE(std::filesystem::exists(dir / "b"));
}

} // namespace
} // namespace zelton::editor
