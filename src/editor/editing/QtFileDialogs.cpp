/*
 * Implements the file dialogs and error box on QFileDialog and QMessageBox, each run modally with
 * exec. Ask builds one dialog for both save and open. It converts the filter string to Qt name
 * filters, applies the request's filter index, start folder and file name only when they are
 * given, and yields nothing when the dialog is cancelled or no file is selected.
 */
#include "editor/editing/QtFileDialogs.h"

#include "editor/editing/FilterList.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace zelton::editor {

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

std::optional<std::filesystem::path> Ask(QWidget* parent, const FileDialogRequest& request,
                                         QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, FromUtf8(request.title));
    dialog.setAcceptMode(mode);
    // Save accepts a name that does not exist yet; open accepts only an existing file.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    // The save command adds ".ZN3" itself and keeps a backup of a file it replaces, so the
    // dialog neither adds a suffix nor asks before replacing.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = QtNameFilters(request.filter);
    dialog.setNameFilters(filters);
    // filterIndex counts from 1; an index out of range leaves the selected filter to Qt.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size()) {
        dialog.selectNameFilter(filters.at(request.filterIndex - 1));
    }
    if (!request.directory.empty()) {
        dialog.setDirectory(QString::fromStdString(request.directory.string()));
    }
    if (!request.fileName.empty()) {
        dialog.selectFile(FromUtf8(request.fileName));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(dialog.selectedFiles().constFirst().toStdString());
}

} // namespace

std::filesystem::path DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents location is unknown or is not an existing
    // directory.
    const QString folder =
        !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
    return std::filesystem::path(folder.toStdString());
}

QStringList QtNameFilters(const std::string& filterList) {
    QStringList filters;
    for (const FileFilter& filter : ParseFilterList(filterList)) {
        QString patterns = FromUtf8(filter.pattern);
        // Qt separates patterns with spaces: "*.ZN3;*.zn3" becomes "*.ZN3 *.zn3".
        patterns.replace(';', ' ');
        QString text = FromUtf8(filter.text);
        // Trailing blanks are dropped first, so "ZLE Parameter File (*.ZN3) " ends in "(*.ZN3)"
        // and is kept as it is, while a bare "Text" with "*.*" becomes "Text (*.*)".
        while (text.endsWith(' ')) {
            text.chop(1);
        }
        const QString shown = '(' + patterns + ')';
        filters.append(text.endsWith(shown) ? text : text + ' ' + shown);
    }
    return filters;
}

std::optional<std::filesystem::path> QtFileDialogs::AskSavePath(const FileDialogRequest& request) {
    return Ask(parent_, request, QFileDialog::AcceptSave);
}

std::optional<std::filesystem::path> QtFileDialogs::AskOpenPath(const FileDialogRequest& request) {
    return Ask(parent_, request, QFileDialog::AcceptOpen);
}

void QtFileDialogs::ShowError(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Critical, FromUtf8(caption), FromUtf8(text), QMessageBox::Ok,
                    parent_);
    box.exec();
}

} // namespace zelton::editor
