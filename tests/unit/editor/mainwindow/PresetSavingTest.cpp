// The presets on disk while the window runs: a preset file that cannot be read, an autosave or a
// close that cannot write, and the disk written by a thread other than the window's.

#include "../EditorFixture.h"
#include "controls/Tsnpotlab.h"
#include "editor/editing/FileDialogs.h"
#include "editor/storage/PresetFileMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <algorithm>
#include <deque>
#include <mutex>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

std::mutex syncMutex;
std::vector<std::thread::id> syncThreads;

} // namespace

// Every fsync of this test program is noted with the thread that made it, then made: the write
// of the presets is on the disk only once the file and its folder are synced.
extern "C" int fsync(int fd) {
    {
        std::lock_guard lock(syncMutex);
        syncThreads.push_back(std::this_thread::get_id());
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace zelton::editor::test {
namespace {

using controls::Tsnpotlab;

// Answers the boxes in the order given (Ok once they run out), and keeps what they showed.
class ScriptedPresenter final : public MessagePresenter {
public:
    explicit ScriptedPresenter(std::deque<MessageAnswer> answers) : answers_(std::move(answers)) {}
    MessageAnswer Show(const Message& message) override {
        shown.push_back(message);
        if (answers_.empty()) {
            return MessageAnswer::Ok;
        }
        const MessageAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    std::vector<Message> shown;

private:
    std::deque<MessageAnswer> answers_;
};

class SaveDialog final : public FileDialogs {
public:
    explicit SaveDialog(std::filesystem::path path) : path_(std::move(path)) {}
    std::optional<std::filesystem::path> AskSavePath(const FileDialogRequest&) override {
        ++asked;
        return path_;
    }
    std::optional<std::filesystem::path> AskOpenPath(const FileDialogRequest&) override {
        return std::nullopt;
    }
    void ShowError(const std::string& text, const std::string&) override { ADD_FAILURE() << text; }
    int asked = 0;

private:
    std::filesystem::path path_;
};

class PresetSavingTest : public EditorFixture {
protected:
    void SetUp() override { AddTwoDevicesEach(); }
    [[nodiscard]] QString ProgramCopy() const {
        return QDir(programDirectory_.path()).filePath("zelton.par");
    }
    [[nodiscard]] QString UserCopy() const {
        return QDir(dataDirectory_.path()).filePath("zelton.par");
    }
    // The boxes that name a preset file.
    [[nodiscard]] std::vector<QString> PresetBoxes() const {
        std::vector<QString> texts;
        for (const Message& message : Shown()) {
            if (message.text.contains(QStringLiteral("zelton.par"))) {
                texts.push_back(message.text);
            }
        }
        return texts;
    }
    // A file standing for one on a bad disk: reading /proc/self/mem at its start fails with an
    // input/output error.
    static void MakeUnreadable(const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_EQ(::symlink("/proc/self/mem", QFile::encodeName(path).constData()), 0);
    }
    // The file can no longer take a write: a folder stands in its place.
    static void Block(const QString& path) {
        QFile::remove(path);
        ASSERT_TRUE(QDir().mkpath(path));
    }
};

TEST_F(PresetSavingTest, AFileThatCannotBeReadIsToldAtTheStartAndNeverWritten) {
    MakeUnreadable(ProgramCopy());
    Start();
    const std::vector<QString> boxes = PresetBoxes();
    ASSERT_EQ(boxes.size(), 1U) << "no box told of the file that could not be read";
    EXPECT_TRUE(boxes[0].contains(ProgramCopy()));
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Input/output error"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(UserCopy())) << "where the edits go";
    EXPECT_EQ(store_->Preset(2), kStartPreset);
    EXPECT_EQ(Form().PresetWriteFile(), UserCopy());

    store_->SetByte(2, 11, 48);
    Close();
    EXPECT_EQ(QFileInfo(ProgramCopy()).symLinkTarget(), QStringLiteral("/proc/self/mem"));
    const Bytes written = ReadFile(UserCopy());
    ASSERT_EQ(written.size(), 68U);
    EXPECT_EQ(written[2 * 17 + 11], 48);
    EXPECT_EQ(PresetBoxes().size(), 1U);
}

// The per-user copy itself cannot be read: nothing may be written, and the close says so when
// there were edits to lose, offering to save the current preset first.
TEST_F(PresetSavingTest, WithNoFileToWriteTheCloseSaysThePresetsWereNotSaved) {
    MakeUnreadable(UserCopy());
    Start();
    ASSERT_EQ(PresetBoxes().size(), 1U);
    EXPECT_TRUE(Form().PresetWriteFile().isEmpty());
    store_->SetByte(0, 11, 12);
    ScriptedPresenter answers({MessageAnswer::CloseAnyway});
    const ScopedPresenter scope(answers);
    Close();
    ASSERT_EQ(answers.shown.size(), 1U);
    EXPECT_TRUE(answers.shown[0].text.contains(QStringLiteral("does not write over a file it "
                                                              "could not read")))
        << answers.shown[0].text.toStdString();
    EXPECT_EQ(answers.shown[0].buttons, MessageButtons::SavePresetOrClose);
    EXPECT_TRUE(Form().HasClosed());
}

TEST_F(PresetSavingTest, WithNoFileToWriteAndNoEditTheCloseSaysNothing) {
    MakeUnreadable(UserCopy());
    Start();
    ASSERT_EQ(PresetBoxes().size(), 1U);
    Close();
    EXPECT_EQ(PresetBoxes().size(), 1U);
    EXPECT_TRUE(Form().HasClosed());
}

TEST_F(PresetSavingTest, AFailedAutosaveIsToldOnceAndNotDuringADrag) {
    Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
    Block(ProgramCopy());
    auto* label = Find<Tsnpotlab>("snpotlab3");
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 100));
    for (const int y : {60, 90, 60}) {
        QTest::mouseMove(label, QPoint(5, y));
        QTest::qWait(1200); // past the autosave's delay
    }
    EXPECT_TRUE(PresetBoxes().empty()) << "a box in the middle of a drag";
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(5, 60));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !PresetBoxes().empty(); }, 2000))
        << "the failed autosave was not told";
    EXPECT_EQ(PresetBoxes()[0],
              AutosaveFailedText(ProgramCopy(), std::make_error_code(std::errc::is_a_directory)));
    // It keeps failing: told once.
    store_->SetByte(0, 11, 3);
    QTest::qWait(1200);
    EXPECT_EQ(PresetBoxes().size(), 1U);
    EXPECT_FALSE(QFileInfo::exists(UserCopy())) << "the presets went to another file";
}

// A close that cannot write the presets says why, and lets the user save the current preset as
// a parameter file (the window stays) before closing anyway.
TEST_F(PresetSavingTest, AFailedWriteAtCloseIsToldWithAWayNotToLoseTheEdits) {
    Start();
    store_->SetByte(0, 11, 48);
    Block(ProgramCopy());
    const std::filesystem::path parameterFile =
        QDir(dataDirectory_.path()).filePath("kept.ZN3").toStdString();
    SaveDialog dialog(parameterFile);
    Form().AnswerFileDialogs(&dialog);
    ScriptedPresenter answers({MessageAnswer::SavePreset, MessageAnswer::CloseAnyway});
    const ScopedPresenter scope(answers);

    Close();
    ASSERT_EQ(answers.shown.size(), 1U);
    PresetFilePlan plan;
    plan.writeFile = ProgramCopy();
    EXPECT_EQ(answers.shown[0].text,
              PresetsNotSavedText(plan, std::make_error_code(std::errc::is_a_directory)));
    EXPECT_EQ(answers.shown[0].buttons, MessageButtons::SavePresetOrClose);
    EXPECT_FALSE(Form().HasClosed()) << "the window went before the preset could be saved";
    EXPECT_EQ(dialog.asked, 1);
    const Bytes kept = ReadFile(QString::fromStdString(parameterFile.string()));
    ASSERT_EQ(kept.size(), 17U);
    EXPECT_EQ(kept[11], 48);

    Close();
    ASSERT_EQ(answers.shown.size(), 2U);
    EXPECT_TRUE(Form().HasClosed());
    EXPECT_FALSE(QFileInfo::exists(UserCopy())) << "the presets went to another file";
    Form().AnswerFileDialogs(nullptr);
}

// A close from outside (a signal, a logout) has nobody to ask: it says why on standard error and
// ends.
TEST_F(PresetSavingTest, AFailedWriteAtACloseFromOutsideAsksNothing) {
    Start();
    store_->SetByte(0, 11, 48);
    Block(ProgramCopy());
    testing::internal::CaptureStderr();
    Form().RequestClose();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Form().HasClosed());
    EXPECT_TRUE(PresetBoxes().empty());
    EXPECT_NE(said.find("could not be saved"), std::string::npos) << said;
}

// The autosave's write and sync run on a thread of their own; the close still waits until what
// it saves is on the disk.
TEST_F(PresetSavingTest, TheWindowThreadNeverWaitsForTheDiskButTheCloseWaitsForItsWrite) {
    const std::thread::id window = std::this_thread::get_id();
    Start();
    {
        std::lock_guard lock(syncMutex);
        syncThreads.clear();
    }
    store_->SetByte(0, 11, 12);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const Bytes written = ReadFile(ProgramCopy());
            return written.size() == 68U && written[11] == 12;
        },
        3000))
        << "the autosave wrote nothing";
    store_->SetByte(3, 5, 99);
    Close();
    const Bytes written = ReadFile(ProgramCopy());
    ASSERT_EQ(written.size(), 68U);
    EXPECT_EQ(written[3 * 17 + 5], 99) << "the close did not wait for its write";
    std::lock_guard lock(syncMutex);
    EXPECT_FALSE(syncThreads.empty());
    EXPECT_EQ(std::count(syncThreads.begin(), syncThreads.end(), window), 0)
        << "the window's thread synced the disk";
}

} // namespace
} // namespace zelton::editor::test
