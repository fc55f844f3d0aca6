/*
 * Tests QtFileDialogs and QtNameFilters against the real modal Qt dialogs. Each dialog test first
 * queues a callback through WhenModalShows, then makes the call that blocks in exec(). The
 * callback reads the dialog's settings into locals captured by reference and closes the dialog,
 * which lets the call return so the test can check its result and the captured values. The
 * callback must be queued before the blocking call, because the test thread stays inside the modal
 * loop until the dialog closes.
 */
#include "editor/editing/QtFileDialogs.h"

#include "TempDirectory.h"
#include "editor/editing/ParameterFileCommands.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

// Runs act on the modal window the next exec() opens, as soon as it is shown.
template <typename Window> void WhenModalShows(std::function<void(Window*)> act) {
    // Parented to qApp so the timer outlives this function; it deletes itself once it has acted.
    auto* timer = new QTimer(qApp);
    // An interval of zero fires on every pass of the event loop, including the nested loop that
    // exec() runs, so the timer polls until the modal window appears.
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // qobject_cast yields null when no modal widget is up yet or it has another type, and the
        // timer then keeps polling.
        if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget())) {
            // Stopped before act runs so it cannot fire a second time while the dialog closes.
            // deleteLater waits for the event loop, so this lambda is still alive while act runs.
            timer->stop();
            timer->deleteLater();
            act(window);
        }
    });
    timer->start();
}

// The "text|patterns" form becomes Qt's "text (patterns)" form, and semicolons between patterns
// become spaces: "Text|*.a;*.b" gives "Text (*.a *.b)".
TEST(QtNameFilters, TextsEndInTheirPatterns) {
    EXPECT_EQ(QtNameFilters(kSaveDialogFilter),
              (QStringList{"ZLE Parameter File (*.ZN3)", "All Files (*.*)"}));
    EXPECT_EQ(QtNameFilters(kOpenDialogFilter),
              (QStringList{"ZEL Parameter file (*.ZN3)", "All files (*.*)"}));
    EXPECT_EQ(QtNameFilters("Text|*.a;*.b"), (QStringList{"Text (*.a *.b)"}));
}

TEST(QtFileDialogs, SaveDialogShowsTitleFiltersAndFirstFilter) {
    QtFileDialogs dialogs(nullptr);
    QString title;
    QStringList filters;
    QString selected;
    // Starts true so that the check below can pass only if the callback actually read the option.
    bool confirmsOverwrite = true;
    WhenModalShows<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        selected = dialog->selectedNameFilter();
        // The dialog is built with DontConfirmOverwrite, so it never asks before replacing a file,
        // and the check expects false.
        confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        dialog->reject();
    });
    // A filter index of 1 selects the first filter, as the expected selection shows. Rejecting the
    // dialog makes AskSavePath return an empty optional.
    EXPECT_FALSE(dialogs.AskSavePath({kSaveDialogTitle, kSaveDialogFilter, 1, {}, {}}));
    EXPECT_EQ(title, "Save ZELTON v3 Parameter File");
    EXPECT_EQ(filters, (QStringList{"ZLE Parameter File (*.ZN3)", "All Files (*.*)"}));
    EXPECT_EQ(selected, "ZLE Parameter File (*.ZN3)");
    EXPECT_FALSE(confirmsOverwrite);
}

TEST(QtFileDialogs, SaveDialogReturnsTheTypedNameWithoutAddingASuffix) {
    zelton::test::TempDirectory dir;
    QtFileDialogs dialogs(nullptr);
    WhenModalShows<QFileDialog>([&](QFileDialog* dialog) {
        dialog->setDirectory(QString::fromStdString(dir.path().string()));
        dialog->selectFile("test");
        static_cast<QDialog*>(dialog)->accept(); // as the Save/Open button does
    });
    // With "test" typed and *.ZN3 as the selected filter, the result is dir/test, not
    // dir/test.ZN3.
    const auto chosen = dialogs.AskSavePath({kSaveDialogTitle, kSaveDialogFilter, 1, {}, {}});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir / "test");
}

TEST(QtFileDialogs, OpenDialogStartsInTheFolderGivenOnTheLastName) {
    zelton::test::TempDirectory dir;
    // Creates the file that the last name refers to before the dialog opens.
    zelton::test::WriteBytes(dir / "last.ZN3", std::vector<std::uint8_t>(17));
    QtFileDialogs dialogs(nullptr);
    QString title;
    QString folder;
    QStringList selectedFiles;
    WhenModalShows<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        folder = dialog->directory().absolutePath();
        selectedFiles = dialog->selectedFiles();
        static_cast<QDialog*>(dialog)->accept(); // as the Save/Open button does
    });
    // The fourth field is the last file name and the fifth is its folder: the dialog opens in that
    // folder with the name joined to it preselected.
    const auto chosen =
        dialogs.AskOpenPath({kOpenDialogTitle, kOpenDialogFilter, 1, "last.ZN3", dir.path()});
    EXPECT_EQ(title, "Open ZELTON V3 Parameter File");
    EXPECT_EQ(folder, QString::fromStdString(dir.path().string()));
    EXPECT_EQ(selectedFiles, QStringList{QString::fromStdString((dir / "last.ZN3").string())});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir / "last.ZN3");
}

TEST(QtFileDialogs, ErrorBoxHasCaptionTextErrorIconAndOk) {
    QtFileDialogs dialogs(nullptr);
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    WhenModalShows<QMessageBox>([&](QMessageBox* box) {
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        box->accept();
    });
    // The text comes first and the caption second, as the expected window title and text show.
    dialogs.ShowError(kWriteFileError, kFileErrorCaption);
    EXPECT_EQ(caption, "File Error");
    EXPECT_EQ(text, "Write File Error - Abort Saving");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, QMessageBox::Ok);
}

} // namespace
} // namespace zelton::editor
