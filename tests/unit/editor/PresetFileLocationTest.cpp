/*
 * Checks where the preset file goes: into the program directory when that is a writable directory,
 * and otherwise into the user data directory. Each test builds its directories under its own
 * temporary root. Dir creates a directory on request, while Missing only names a path. The
 * read-only case removes the owner's write permission. When the test runs as root, permissions do
 * not bind, so a child process that has dropped root is asked instead.
 */
#include "editor/PresetFileLocation.h"

#include "ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zelton::editor {
namespace {

class PresetFileLocationTest : public ::testing::Test {
protected:
    // mkpath also creates parents and succeeds when the directory already exists, so two calls
    // with one name give the same directory.
    QString Dir(const QString& name) {
        const QString path = root_.filePath(name);
        QDir().mkpath(path);
        return path;
    }
    QString Missing(const QString& name) const { return root_.filePath(name); }

private:
    QTemporaryDir root_;
};

TEST_F(PresetFileLocationTest, WritableProgramDirectoryHoldsThePresetFile) {
    const EditorPaths paths{Dir(QStringLiteral("bin")), Dir(QStringLiteral("data"))};
    EXPECT_EQ(PresetFilePath(paths), QDir(paths.programDirectory).filePath("zelton.par"));
}

TEST_F(PresetFileLocationTest, ProgramDirectoryThatCannotTakeFilesFallsBackToUserData) {
    const QString data = Dir(QStringLiteral("data"));
    const QString plainFile = Missing(QStringLiteral("not-a-directory"));
    {
        QFile file(plainFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Three program paths that cannot take files: one that does not exist, a regular file, and an
    // empty string. Each must be reported as unwritable and send the preset file to the data
    // directory.
    for (const QString& program : {Missing(QStringLiteral("gone")), plainFile, QString()}) {
        EXPECT_FALSE(IsWritableDirectory(program)) << program.toStdString();
        EXPECT_EQ(PresetFilePath({program, data}), QDir(data).filePath("zelton.par"))
            << program.toStdString();
    }
}

TEST_F(PresetFileLocationTest, ReadOnlyProgramDirectoryFallsBackToUserData) {
    const QString program = Dir(QStringLiteral("usr-bin"));
    const QString data = Dir(QStringLiteral("data"));
    const QString expected = QDir(data).filePath("zelton.par");
    // A non-root user is bound by the owner bits, so clearing the owner's write bit is enough to
    // make the directory read-only.
    if (::geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        EXPECT_FALSE(IsWritableDirectory(program));
        EXPECT_EQ(PresetFilePath({program, data}), expected);
        // The owner's write bit is put back, so the directory is in its normal state again when
        // the temporary root is removed.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return;
    }
    // Permissions do not bind the super-user: ask as "nobody", for whom the root-owned program
    // directory is read-only, as /usr/bin is for a musician.
    const auto everyoneReads = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                               QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                               QFile::ExeOther;
    // The parent, which is the temporary root, is opened to group and others too. The unprivileged
    // child can reach the program directory only if it may pass through that parent.
    ASSERT_TRUE(QFile::setPermissions(QFileInfo(program).absolutePath(), everyoneReads));
    ASSERT_TRUE(QFile::setPermissions(program, everyoneReads));
    // The lambda runs in the child, and its result becomes the child's exit status: 0 when the
    // directory is seen as unwritable and the data-directory path is chosen, and 1 otherwise.
    const int status = test::ExitStatusOfUnprivilegedChild([&] {
        return !IsWritableDirectory(program) && PresetFilePath({program, data}) == expected ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "1: no fallback to the user data directory, 77: could not drop root";
}

} // namespace
} // namespace zelton::editor
