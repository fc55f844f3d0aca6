// Where the presets are read and written, the one file a run decides on at start, and the lock
// that keeps a second editor off it. The permission cases run as "nobody" in forked children,
// for whom root's folders are read-only as /usr/bin is for a musician.

#include "editor/storage/PresetFileLocation.h"

#include "ChildProcess.h"
#include "TempDirectory.h"
#include "editor/storage/PresetFileLock.h"
#include "editor/storage/PresetFileMessages.h"
#include "editor/storage/PresetFilePlan.h"
#include "preset/PresetBytes.h"
#include "preset/PresetFile.h"

#include <QFile>
#include <QLockFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelton::editor {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;
using Read = PresetFilePlan::Read;

constexpr uid_t kNobody = 65534;
constexpr int kAsExpected = 0;
constexpr int kOtherwise = 1;

QString Q(const fs::path& path) {
    return QFile::decodeName(path.c_str());
}

std::vector<std::uint8_t> Filled(std::uint8_t value) {
    return std::vector<std::uint8_t>(kPresetFileSize, value);
}

// What a run writes: the presets go to the plan's file, as the autosave and the close put them.
bool WriteAsTheEditorDoes(const PresetFilePlan& plan, std::uint8_t value) {
    std::error_code error;
    return !plan.writeFile.isEmpty() &&
           WriteFileAtomically(plan.writeFile.toStdString(), Filled(value), error);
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
    // The first byte a start would read, 0xEE when it reads none.
    [[nodiscard]] std::uint8_t FirstByteRead() const {
        const PresetFilePlan plan = PlanPresetFile(Paths());
        return plan.read == Read::Read && !plan.bytes.empty() ? plan.bytes[0] : 0xEE;
    }

    test::TempDirectory root_;
};

TEST_F(PresetFileLocationTest,
       AStartReadsTheUserCopyWhenThereIsOneOtherwiseTheCopyBesideTheProgram) {
    const PresetFilePlan none = PlanPresetFile(Paths());
    EXPECT_EQ(none.readFile, Q(ProgramCopy())) << "neither copy yet";
    EXPECT_EQ(none.read, Read::Missing);
    EXPECT_EQ(none.writeFile, Q(ProgramCopy()));

    WriteBytes(ProgramCopy(), Filled(3));
    EXPECT_EQ(FirstByteRead(), 3);

    fs::create_directories(UserCopy().parent_path());
    WriteBytes(UserCopy(), Filled(9));
    const PresetFilePlan user = PlanPresetFile(Paths());
    EXPECT_EQ(user.readFile, Q(UserCopy()));
    EXPECT_EQ(user.bytes, Filled(9));
    EXPECT_EQ(user.writeFile, Q(UserCopy()));
    EXPECT_EQ(PresetFilesToWrite(Paths()), QStringList{Q(UserCopy())});
}

// A per-user copy that is no regular file is no copy: the one beside the program is read, and a
// FIFO is never opened (it would hang the start).
TEST_F(PresetFileLocationTest, AUserCopyThatIsNoRegularFileIsPassedOver) {
    WriteBytes(ProgramCopy(), Filled(3));
    fs::create_directories(UserCopy().parent_path());
    ASSERT_EQ(::mkfifo(UserCopy().c_str(), 0644), 0);
    EXPECT_EQ(FirstByteRead(), 3);
    EXPECT_EQ(PresetFilesToWrite(Paths()), (QStringList{Q(ProgramCopy()), Q(UserCopy())}));
    EXPECT_EQ(PlanPresetFile(Paths()).writeFile, Q(ProgramCopy()));
}

TEST_F(PresetFileLocationTest, WritesGoToTheCopyThatWasReadWhenItTakesThem) {
    WriteBytes(ProgramCopy(), Filled(3));
    const PresetFilePlan plan = PlanPresetFile(Paths());
    EXPECT_EQ(plan.writeFile, Q(ProgramCopy()));
    EXPECT_EQ(plan.LockedFile(), Q(ProgramCopy()));
    ASSERT_TRUE(WriteAsTheEditorDoes(plan, 77));
    EXPECT_EQ(ReadBytes(ProgramCopy()), Filled(77));
    EXPECT_FALSE(fs::exists(UserCopy().parent_path()))
        << "the data folder is made only when needed";
}

// Delivered beside a program in a folder the user cannot write: read, and the edits go to the
// per-user copy, which the next start reads.
TEST_F(PresetFileLocationTest, ACopyBesideAProgramInAReadOnlyFolderIsReadAndEditsGoToTheUserCopy) {
    WriteBytes(ProgramCopy(), Filled(4));
    GiveToNobody(Data());
    const int status = test::ExitStatusOfUnprivilegedChild([&] {
        const PresetFilePlan plan = PlanPresetFile(Paths());
        if (plan.read != Read::Read || plan.bytes != Filled(4) || plan.writeFile != Q(UserCopy()) ||
            !WriteAsTheEditorDoes(plan, 55)) {
            return kOtherwise;
        }
        return FirstByteRead() == 55 ? kAsExpected : kOtherwise;
    });
    EXPECT_EQ(status, kAsExpected);
    EXPECT_EQ(ReadBytes(ProgramCopy()), Filled(4));
}

// The file is decided once: a folder that turns read-only before the close makes that write
// fail (the close then says so), and the presets are never left in another file that the next
// start might or might not read.
TEST_F(PresetFileLocationTest, TheFileDecidedAtStartIsTheOnlyOneWritten) {
    WriteBytes(ProgramCopy(), Filled(0));
    for (const fs::path& path : {Program(), Data(), ProgramCopy()}) {
        GiveToNobody(path);
    }
    const int status = test::ExitStatusOfUnprivilegedChild([&] {
        const PresetFilePlan plan = PlanPresetFile(Paths());
        fs::permissions(Program(), fs::perms::owner_read | fs::perms::owner_exec);
        const bool written = WriteAsTheEditorDoes(plan, 66);
        fs::permissions(Program(), fs::perms::owner_all);
        return plan.writeFile == Q(ProgramCopy()) && !written && !fs::exists(UserCopy())
                   ? kAsExpected
                   : kOtherwise;
    });
    EXPECT_EQ(status, kAsExpected);
    EXPECT_EQ(ReadBytes(ProgramCopy()), Filled(0));
}

// A write-protected copy is kept; the edits go to the per-user copy.
TEST_F(PresetFileLocationTest, AWriteProtectedCopyIsKeptAndEditsGoToTheUserCopy) {
    WriteBytes(ProgramCopy(), Filled(1));
    for (const fs::path& path : {Program(), Data(), ProgramCopy()}) {
        GiveToNobody(path);
    }
    fs::permissions(ProgramCopy(), fs::perms::owner_read);
    const int status = test::ExitStatusOfUnprivilegedChild([&] {
        const PresetFilePlan plan = PlanPresetFile(Paths());
        return plan.writeFile == Q(UserCopy()) && WriteAsTheEditorDoes(plan, 8) &&
                       FirstByteRead() == 8
                   ? kAsExpected
                   : kOtherwise;
    });
    EXPECT_EQ(status, kAsExpected);
    EXPECT_EQ(ReadBytes(ProgramCopy()), Filled(1));
}

// A copy that exists and cannot be read (write-only for its owner) is read as nothing and was
// then written over with the editor's own presets at close. Now it is never written: the edits
// go to the per-user copy, which nobody had.
TEST_F(PresetFileLocationTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    WriteBytes(ProgramCopy(), Filled(7));
    for (const fs::path& path : {Program(), Data(), ProgramCopy()}) {
        GiveToNobody(path);
    }
    fs::permissions(ProgramCopy(), fs::perms::owner_write);
    const int status = test::ExitStatusOfUnprivilegedChild([&] {
        const PresetFilePlan plan = PlanPresetFile(Paths());
        if (plan.read != Read::Unreadable || plan.readError != std::errc::permission_denied ||
            plan.writeFile != Q(UserCopy()) ||
            !UnreadablePresetsText(plan).contains(Q(ProgramCopy())) ||
            !UnreadablePresetsText(plan).contains(QStringLiteral("Permission denied"))) {
            return kOtherwise;
        }
        return WriteAsTheEditorDoes(plan, 2) && FirstByteRead() == 2 ? kAsExpected : kOtherwise;
    });
    EXPECT_EQ(status, kAsExpected);
    fs::permissions(ProgramCopy(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadBytes(ProgramCopy()), Filled(7)) << "the user's presets were written over";
}

// The per-user copy itself cannot be read: there is no other file the editor may own, so this
// run writes none, and the lock still keeps a second editor off that file.
TEST_F(PresetFileLocationTest, AUserCopyThatCannotBeReadLeavesNoFileToWrite) {
    fs::create_directories(UserCopy().parent_path());
    WriteBytes(UserCopy(), Filled(5));
    for (const fs::path& path : {Data(), UserCopy().parent_path(), UserCopy()}) {
        GiveToNobody(path);
    }
    fs::permissions(UserCopy(), fs::perms::owner_write);
    const int status = test::ExitStatusOfUnprivilegedChild([&] {
        const PresetFilePlan plan = PlanPresetFile(Paths());
        return plan.read == Read::Unreadable && plan.writeFile.isEmpty() &&
                       plan.LockedFile() == Q(UserCopy()) &&
                       PresetsNotSavedText(plan, {}).contains(Q(UserCopy()))
                   ? kAsExpected
                   : kOtherwise;
    });
    EXPECT_EQ(status, kAsExpected);
    fs::permissions(UserCopy(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadBytes(UserCopy()), Filled(5));
}

// A folder or a FIFO where the program copy should be: not a file that can be read, and never
// opened; the per-user copy takes the edits.
TEST_F(PresetFileLocationTest, SomethingThatIsNoFileInThePlaceOfTheCopyIsNotReadNorWritten) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        QString reason;
    };
    const std::vector<Case> cases = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); },
         QStringLiteral("it is a folder")},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         QStringLiteral("it is not a regular file")},
    };
    for (const Case& c : cases) {
        fs::remove_all(ProgramCopy());
        fs::remove_all(Data() / "Tessaron");
        c.make(ProgramCopy());
        const PresetFilePlan plan = PlanPresetFile(Paths());
        EXPECT_EQ(plan.read, Read::Unreadable) << c.what;
        EXPECT_EQ(FileErrorText(plan.readError), c.reason) << c.what;
        EXPECT_EQ(plan.writeFile, Q(UserCopy())) << c.what;
    }
}

// A copy beside the program that is read-only in a folder the user may write: the edits go to
// the per-user copy, and so does the lock, whichever copy the second editor reads.
TEST_F(PresetFileLocationTest, TheLockGuardsTheFileThatIsWritten) {
    WriteBytes(ProgramCopy(), Filled(1));
    for (const fs::path& path : {Program(), Data(), ProgramCopy()}) {
        GiveToNobody(path);
    }
    fs::permissions(ProgramCopy(), fs::perms::owner_read);
    const int status = test::ExitStatusOfUnprivilegedChild([&] {
        const PresetFilePlan first = PlanPresetFile(Paths());
        const PresetFileLock firstLock(first.LockedFile());
        // A second editor before and after the first one's autosave.
        const PresetFilePlan early = PlanPresetFile(Paths());
        const PresetFileLock earlyLock(early.LockedFile());
        const bool written = WriteAsTheEditorDoes(first, 3);
        const PresetFilePlan late = PlanPresetFile(Paths());
        const PresetFileLock lateLock(late.LockedFile());
        return first.LockedFile() == Q(UserCopy()) &&
                       firstLock.Result() == PresetFileLock::Outcome::Locked && written &&
                       earlyLock.Result() == PresetFileLock::Outcome::HeldByAnotherEditor &&
                       late.readFile == Q(UserCopy()) &&
                       lateLock.Result() == PresetFileLock::Outcome::HeldByAnotherEditor
                   ? kAsExpected
                   : kOtherwise;
    });
    EXPECT_EQ(status, kAsExpected) << "a second editor runs on the same presets";
}

TEST_F(PresetFileLocationTest, ASecondLockOnTheSamePresetsIsRefusedAndFreedWithTheFirst) {
    WriteBytes(ProgramCopy(), Filled(1));
    const QString file = Q(ProgramCopy());
    auto first = std::make_unique<PresetFileLock>(file);
    ASSERT_EQ(first->Result(), PresetFileLock::Outcome::Locked);
    EXPECT_EQ(first->PresetFile(), file);
    EXPECT_TRUE(fs::exists(Program() / "zelton.par.lock"));

    const PresetFileLock second(file);
    EXPECT_EQ(second.Result(), PresetFileLock::Outcome::HeldByAnotherEditor);
    EXPECT_EQ(second.PresetFile(), file);
    EXPECT_TRUE(PresetsInUseText(second.PresetFile()).contains(file));

    first.reset();
    EXPECT_FALSE(fs::exists(Program() / "zelton.par.lock"));
    EXPECT_EQ(PresetFileLock(file).Result(), PresetFileLock::Outcome::Locked);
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
    EXPECT_EQ(PresetFileLock(Q(ProgramCopy())).Result(), PresetFileLock::Outcome::Locked);
}

// With the program in a read-only folder the presets go to the per-user copy, and so does the lock.
TEST_F(PresetFileLocationTest, AProgramInAReadOnlyFolderIsLockedBesideTheUserCopy) {
    GiveToNobody(Data());
    const int status = test::ExitStatusOfUnprivilegedChild([&] {
        const PresetFilePlan plan = PlanPresetFile(Paths());
        const PresetFileLock first(plan.LockedFile());
        const PresetFileLock second(PlanPresetFile(Paths()).LockedFile());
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
