#pragma once

#include "editor/editing/FileDialogs.h"

#include <QStringList>

class QWidget;

namespace zelton::editor {

// The parameter file dialogs and error boxes as real Qt windows, modal to the main window.
class QtFileDialogs final : public FileDialogs {
public:
    explicit QtFileDialogs(QWidget* parent) : parent_(parent) {}

    [[nodiscard]] std::optional<std::filesystem::path>
    AskSavePath(const FileDialogRequest& request) override;
    [[nodiscard]] std::optional<std::filesystem::path>
    AskOpenPath(const FileDialogRequest& request) override;
    void ShowError(const std::string& text, const std::string& caption) override;

private:
    QWidget* parent_;
};

// The user's documents folder, where the parameter file dialogs open before any folder was used;
// the home folder when there is no documents folder.
[[nodiscard]] std::filesystem::path DocumentsFolder();

// "text|pattern|..." as Qt name filters: each text ends in its patterns in parentheses, as Qt
// reads them; a text that already shows its patterns is kept as written, less trailing blanks.
[[nodiscard]] QStringList QtNameFilters(const std::string& filterList);

} // namespace zelton::editor
