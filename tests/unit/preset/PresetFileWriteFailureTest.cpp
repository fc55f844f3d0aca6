/*
 * Checks that a failed TsnParam save leaves the target exactly as it was: the same bytes, the same
 * mode and no extra file in the folder. The read-only folder, write-protected file and file size
 * limit cases each run in a child process through ExitStatusOfChild, which returns one of three
 * statuses. The super-user case and the three impossible targets run in the test process itself.
 */
#include "ChildProcess.h"
#include "TempDirectory.h"
#include "preset/TsnParam.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelton {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

// Exit statuses of the child. kCannotSetUp marks a child that could not put itself in the needed
// situation, so it is told apart from a save that really ran.
constexpr int kSaveFailed = 0;
constexpr int kSaveSucceeded = 1;
using test::BecomeUnprivileged;
using test::ExitStatusOfChild;
constexpr int kCannotSetUp = test::kChildCannotSetUp;
constexpr uid_t kNobody = 65534;

// Preset 0 gets bytes 0x40, 0x41 and so on, so every byte of that preset differs from old_.
TsnParam EditedStore() {
    TsnParam store;
    for (int index = 0; index < kPresetSize; ++index)
        store.SetByte(0, index, 0x40 + index);
    return store;
}

class WriteFailureTest : public testing::Test {
protected:
    void SetUp() override {
        // The unprivileged child must be able to reach the files to be stopped by the mode.
        fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
    }

    test::TempDirectory dir_;
    // Bytes 7, 8, 9 and so on, as long as a whole store file: the content that every failed save
    // must leave in place.
    const std::vector<std::uint8_t> old_ = test::CountingBytes(kPresetFileSize, 7);
};

TEST_F(WriteFailureTest, ASaveIntoAReadOnlyDirectoryFailsAndKeepsTheOldFileByteForByte) {
    const fs::path folder = dir_ / "readonly";
    fs::create_directory(folder);
    WriteBytes(folder / "zelton.par", old_);
    WriteBytes(folder / "test.ZN3", old_);
    // Owner write is removed from the folder, so no file of any kind can be created in it.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);

    const TsnParam store = EditedStore();
    const int status = ExitStatusOfChild([&] {
        // If the folder is still writable after dropping privileges, the test would prove nothing,
        // so the child reports that it could not set up.
        if (!BecomeUnprivileged() || ::access(folder.c_str(), W_OK) == 0)
            return kCannotSetUp;
        // The second save runs only when the first one fails; either one succeeding fails the
        // test.
        const bool saved = store.SaveToFile(folder / "zelton.par") ||
                           store.SavePresetToFile(0, folder / "test.ZN3");
        return saved ? kSaveSucceeded : kSaveFailed;
    });
    if (status == kCannotSetUp)
        GTEST_SKIP() << "cannot run a process that a read-only directory stops";
    EXPECT_EQ(status, kSaveFailed);
    EXPECT_EQ(ReadBytes(folder / "zelton.par"), old_);
    EXPECT_EQ(ReadBytes(folder / "test.ZN3"), old_);
    // The sorted listing must show no temporary file beside the two originals.
    EXPECT_EQ(test::DirectoryEntries(folder), (std::vector<std::string>{"test.ZN3", "zelton.par"}));
}

// A file the user protected against writing stays as it is, even in a folder the user may write:
// a plain open for writing would have failed on it too.
TEST_F(WriteFailureTest, AWriteProtectedFileIsKeptByteForByte) {
    const fs::path folder = dir_ / "home";
    fs::create_directory(folder);
    WriteBytes(folder / "zelton.par", old_);
    WriteBytes(folder / "test.ZN3", old_);
    // The folder and both files now belong to kNobody, and the files lose their write bits. The
    // unprivileged child must find the folder writable but the files not.
    for (const fs::path& path : {folder, folder / "zelton.par", folder / "test.ZN3"})
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    fs::permissions(folder / "zelton.par", fs::perms::owner_read | fs::perms::group_read);
    fs::permissions(folder / "test.ZN3", fs::perms::owner_read | fs::perms::group_read);

    const TsnParam store = EditedStore();
    const int status = ExitStatusOfChild([&] {
        if (!BecomeUnprivileged() || ::access(folder.c_str(), W_OK) != 0)
            return kCannotSetUp;
        std::error_code error;
        // The first save must fail with permission_denied specifically; any other outcome is
        // reported as a success, so the test fails.
        if (store.SaveToFile(folder / "zelton.par", error) || error != std::errc::permission_denied)
            return kSaveSucceeded;
        return store.SavePresetToFile(0, folder / "test.ZN3") ? kSaveSucceeded : kSaveFailed;
    });
    // Unlike the read-only folder case, a child that cannot set itself up here fails the test
    // instead of skipping it.
    ASSERT_NE(status, kCannotSetUp);
    EXPECT_EQ(status, kSaveFailed);
    EXPECT_EQ(ReadBytes(folder / "zelton.par"), old_);
    EXPECT_EQ(ReadBytes(folder / "test.ZN3"), old_);
    EXPECT_EQ(fs::status(folder / "zelton.par").permissions(),
              fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(test::DirectoryEntries(folder), (std::vector<std::string>{"test.ZN3", "zelton.par"}));
}

// The super-user may write anything, as with a plain write; the file then stays the user's, so
// the user's own next save is not refused.
TEST_F(WriteFailureTest, TheSuperUserReplacesAProtectedFileAndTheFileKeepsItsOwnerAndMode) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the super-user";
    WriteBytes(dir_ / "zelton.par", old_);
    // The file belongs to kNobody and only its owner may read it, so only the super-user's
    // privilege lets the save through.
    ASSERT_EQ(::chown((dir_ / "zelton.par").c_str(), kNobody, kNobody), 0);
    fs::permissions(dir_ / "zelton.par", fs::perms::owner_read);
    ASSERT_TRUE(EditedStore().SaveToFile(dir_ / "zelton.par"));
    struct stat info {};
    ASSERT_EQ(::stat((dir_ / "zelton.par").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_gid, kNobody);
    // Masking with 07777 drops the file-type bits and keeps the permission, set-id and sticky
    // bits, which must be owner read alone.
    EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(S_IRUSR));
    // EditedStore puts 0x40 in byte 0 of preset 0, which is the first byte of the file.
    EXPECT_EQ(ReadBytes(dir_ / "zelton.par")[0], 0x40);
}

// A disk that fills up in the middle of a write: the file size limit lets the first bytes of
// the new content through and refuses the rest, even for root.
TEST_F(WriteFailureTest, AWriteCutShortInTheMiddleKeepsTheOldFileByteForByte) {
    WriteBytes(dir_ / "zelton.par", old_);
    const TsnParam store = EditedStore();
    const int status = ExitStatusOfChild([&] {
        // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the
        // child, so SaveToFile gets to report the failure.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
            return kCannotSetUp;
        // Only the soft limit is lowered, to 10 bytes, so the first 10 bytes of the new content
        // are written and the rest is refused.
        limit.rlim_cur = 10;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return kCannotSetUp;
        return store.SaveToFile(dir_ / "zelton.par") ? kSaveSucceeded : kSaveFailed;
    });
    ASSERT_NE(status, kCannotSetUp);
    EXPECT_EQ(status, kSaveFailed);
    EXPECT_EQ(ReadBytes(dir_ / "zelton.par"), old_);
    EXPECT_EQ(test::DirectoryEntries(dir_.path()), std::vector<std::string>{"zelton.par"});
}

// One impossible target. prepare builds the situation inside the temporary directory and returns
// the path to save to, and error is the reason both saves must report.
struct BadTarget {
    const char* name;
    std::function<fs::path(const fs::path&)> prepare;
    std::errc error;
};

class BadTargetTest : public testing::TestWithParam<BadTarget> {
protected:
    test::TempDirectory dir_;
};

// Both SaveToFile and SavePresetToFile must fail with the same reason, and the folder listing must
// be the same before and after.
TEST_P(BadTargetTest, SaveFailsWithItsReason) {
    const fs::path target = GetParam().prepare(dir_.path());
    const auto before = test::DirectoryEntries(dir_.path());
    std::error_code error;
    EXPECT_FALSE(TsnParam().SaveToFile(target, error));
    EXPECT_EQ(error, GetParam().error);
    EXPECT_FALSE(TsnParam().SavePresetToFile(0, target, error));
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(test::DirectoryEntries(dir_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, BadTargetTest,
    testing::Values(BadTarget{"ExistingDirectory",
                              [](const fs::path& dir) {
                                  // A directory that is not empty stands where the file should be
                                  // written.
                                  fs::create_directory(dir / "zelton.par");
                                  WriteBytes(dir / "zelton.par" / "inside", {1});
                                  return dir / "zelton.par";
                              },
                              std::errc::is_a_directory},
                    BadTarget{"ParentIsAFile",
                              [](const fs::path& dir) {
                                  WriteBytes(dir / "plain", {1, 2});
                                  return dir / "plain" / "zelton.par";
                              },
                              std::errc::not_a_directory},
                    BadTarget{"MissingParent",
                              [](const fs::path& dir) { return dir / "gone" / "x.ZN3"; },
                              std::errc::no_such_file_or_directory}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelton
