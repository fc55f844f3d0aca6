// Where the presets are read and written, and the lock that keeps a second editor off them. The
// permission cases run as "nobody" in forked children, for whom root's folders are read-only as
// /usr/bin is for a musician.

#include "editor/storage/PresetFileLocation.h"

#include "ChildProcess.h"
#include "TempDirectory.h"
#include "editor/storage/PresetFileLock.h"
#include "preset/TsnParam.h"

#include <QFile>
#include <QLockFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zelton::editor {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

constexpr uid_t kNobody = 65534;
constexpr int kAsExpected = 0;
constexpr int kOtherwise = 1;

QString Q(const fs::path& path) {
    return QFile::decodeName(path.c_str());
}

std::vector<std::uint8_t> Filled(std::uint8_t value) {
    return std::vector<std::uint8_t>(kPresetFileSize, value);
}

// A program directory and a data directory; nobody may look into both.
class PresetFileLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::permissions(root_.path(),
                        fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        fs::create_directory(Program());
        fs::create_directory(Data());
    }
    [[nodiscard]] fs::path Program() const { return root_ / "program"; }
    [[nodiscard]] fs::path Data() const { return root_ / "data"; }
    [[nodiscard]] EditorPaths Paths() const { return {Q(Program()), Q(Data() / "Tessaron")}; }
    [[nodiscard]] fs::path ProgramCopy() const { return Program() / "zelton.par"; }
    [[nodiscard]] fs::path UserCopy() const { return Data() / "Tessaron" / "zelton.par"; }
    static void GiveToNobody(const fs::path& path) {
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    }
    static std::uint8_t FirstByteRead(const EditorPaths& paths) {
        TsnParam store;
        store.SetByte(0, 0, 0xEE);
        return ReadPresetFile(store, paths) ? store.GetByte(0, 0) : 0xEE;
    }

    test::TempDirectory root_;
};

TEST_F(PresetFileLocationTest,
       AStartReadsTheUserCopyWhenThereIsOneOtherwiseTheCopyBesideTheProgram) {
    EXPECT_EQ(PresetFileToRead(Paths()), Q(ProgramCopy())) << "neither copy yet";
    TsnParam store;
    EXPECT_FALSE(ReadPresetFile(store, Paths()));

    WriteBytes(ProgramCopy(), Filled(3));
    EXPECT_EQ(FirstByteRead(Paths()), 3);

    fs::create_directories(UserCopy().parent_path());
    WriteBytes(UserCopy(), Filled(9));
    EXPECT_EQ(PresetFileToRead(Paths()), Q(UserCopy()));
    EXPECT_EQ(FirstByteRead(Paths()), 9);
    EXPECT_EQ(PresetFilesToWrite(Paths()), QStringList{Q(UserCopy())});
}

// A per-user copy that is no regular file is no copy: the one beside the program is read, and a
// FIFO is never opened (it would hang the start).
TEST_F(PresetFileLocationTest, AUserCopyThatIsNoRegularFileIsPassedOver) {
    WriteBytes(ProgramCopy(), Filled(3));
    fs::create_directories(UserCopy().parent_path());
    ASSERT_EQ(::mkfifo(UserCopy().c_str(), 0644), 0);
    EXPECT_EQ(FirstByteRead(Paths()), 3);
    EXPECT_EQ(PresetFilesToWrite(Paths()), (QStringList{Q(ProgramCopy()), Q(UserCopy())}));
}

TEST_F(PresetFileLocationTest, WritesGoToTheCopyThatWasReadWhenItTakesThem) {
    WriteBytes(ProgramCopy(), Filled(3));
    TsnParam store;
    store.SetByte(1, 2, 77);
    ASSERT_TRUE(WritePresetFile(store, Paths()));
    EXPECT_EQ(ReadBytes(ProgramCopy())[kPresetSize + 2], 77);
    EXPECT_FALSE(fs::exists(UserCopy().parent_path()))
        << "the data folder is made only when needed";
}

// Delivered beside a program in a folder the user cannot write: read, and the edits go to the
// per-user copy, which the next start reads.
TEST_F(PresetFileLocationTest, ACopyBesideAProgramInAReadOnlyFolderIsReadAndEditsGoToTheUserCopy) {
    WriteBytes(ProgramCopy(), Filled(4));
    GiveToNobody(Data());
    const int status = test::ExitStatusOfUnprivilegedChild([&] {
        TsnParam store;
        if (!ReadPresetFile(store, Paths()) || store.GetByte(3, 16) != 4) {
            return kOtherwise;
        }
        store.SetByte(0, 1, 55);
        if (!WritePresetFile(store, Paths())) {
            return kOtherwise;
        }
        return FirstByteRead(Paths()) == 4 && ReadBytes(UserCopy())[1] == 55 ? kAsExpected
                                                                             : kOtherwise;
    });
    EXPECT_EQ(status, kAsExpected);
    EXPECT_EQ(ReadBytes(ProgramCopy()), Filled(4));
}

// The folder turns read-only between the start and the close, and writable again before the next
// start: that start reads the edits, not the stale copy beside the program.
TEST_F(PresetFileLocationTest, AFolderTurningReadOnlyBeforeTheCloseLosesNoEdit) {
    WriteBytes(ProgramCopy(), Filled(0));
    for (const fs::path& path : {Program(), Data(), ProgramCopy()}) {
        GiveToNobody(path);
    }
    const int status = test::ExitStatusOfUnprivilegedChild([&] {
        TsnParam store;
        (void)ReadPresetFile(store, Paths());
        fs::permissions(Program(), fs::perms::owner_read | fs::perms::owner_exec);
        store.SetByte(2, 5, 66);
        const bool written = WritePresetFile(store, Paths());
        fs::permissions(Program(), fs::perms::owner_all);
        TsnParam next;
        (void)ReadPresetFile(next, Paths());
        return written && next.GetByte(2, 5) == 66 ? kAsExpected : kOtherwise;
    });
    EXPECT_EQ(status, kAsExpected);
}

// A write-protected copy beside the program is kept; the edits go to the per-user copy.
TEST_F(PresetFileLocationTest, AWriteProtectedCopyIsKeptAndEditsGoToTheUserCopy) {
    WriteBytes(ProgramCopy(), Filled(1));
    for (const fs::path& path : {Program(), Data(), ProgramCopy()}) {
        GiveToNobody(path);
    }
    fs::permissions(ProgramCopy(), fs::perms::owner_read);
    const int status = test::ExitStatusOfUnprivilegedChild([&] {
        TsnParam store;
        store.SetByte(0, 0, 8);
        return WritePresetFile(store, Paths()) && FirstByteRead(Paths()) == 8 ? kAsExpected
                                                                              : kOtherwise;
    });
    EXPECT_EQ(status, kAsExpected);
    EXPECT_EQ(ReadBytes(ProgramCopy()), Filled(1));
}

TEST_F(PresetFileLocationTest, ASecondLockOnTheSamePresetsIsRefusedAndFreedWithTheFirst) {
    WriteBytes(ProgramCopy(), Filled(1));
    auto first = std::make_unique<PresetFileLock>(Paths());
    ASSERT_EQ(first->Result(), PresetFileLock::Outcome::Locked);
    EXPECT_EQ(first->PresetFile(), Q(ProgramCopy()));
    EXPECT_TRUE(fs::exists(Program() / "zelton.par.lock"));

    const PresetFileLock second(Paths());
    EXPECT_EQ(second.Result(), PresetFileLock::Outcome::HeldByAnotherEditor);
    EXPECT_EQ(second.PresetFile(), Q(ProgramCopy()));
    EXPECT_TRUE(PresetsInUseText(second.PresetFile()).contains(Q(ProgramCopy())));

    first.reset();
    EXPECT_FALSE(fs::exists(Program() / "zelton.par.lock"));
    EXPECT_EQ(PresetFileLock(Paths()).Result(), PresetFileLock::Outcome::Locked);
}

// An editor that was killed leaves its lock file behind: the next one takes it over.
TEST_F(PresetFileLocationTest, TheLockOfAnEditorThatDiedIsTakenOver) {
    const QString lockFile = Q(ProgramCopy()) + QStringLiteral(".lock");
    const int status = test::ExitStatusOfChild([&] {
        QLockFile lock(lockFile);
        if (!lock.tryLock(0)) {
            return kOtherwise;
        }
        ::_exit(kAsExpected); // ends holding the lock, as a killed editor does
    });
    ASSERT_EQ(status, kAsExpected);
    ASSERT_TRUE(QFile::exists(lockFile)) << "the dead editor's lock is still there";
    EXPECT_EQ(PresetFileLock(Paths()).Result(), PresetFileLock::Outcome::Locked);
}

// With the program in a read-only folder the presets go to the per-user copy, and so does the lock.
TEST_F(PresetFileLocationTest, AProgramInAReadOnlyFolderIsLockedBesideTheUserCopy) {
    GiveToNobody(Data());
    const int status = test::ExitStatusOfUnprivilegedChild([&] {
        const PresetFileLock first(Paths());
        const PresetFileLock second(Paths());
        return first.Result() == PresetFileLock::Outcome::Locked &&
                       first.PresetFile() == Q(UserCopy()) &&
                       second.Result() == PresetFileLock::Outcome::HeldByAnotherEditor
                   ? kAsExpected
                   : kOtherwise;
    });
    EXPECT_EQ(status, kAsExpected);
}

} // namespace
} // namespace zelton::editor
