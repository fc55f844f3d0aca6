#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zelton::editor {

// How a file dialog is set up before it is shown. The filter list is "text|pattern|text|pattern"
// and filterIndex counts its pairs from 1.
struct FileDialogRequest {
    std::string title;
    std::string filter;
    int filterIndex = 1;
    std::string fileName;            // the name field's text when the dialog opens
    std::filesystem::path directory; // the folder it opens in; empty: the toolkit's choice
};

// The file dialogs and message boxes of the parameter file commands; the window shows real
// dialogs, tests answer with a path or a cancel.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen path, or nothing when the user cancels.
    [[nodiscard]] virtual std::optional<std::filesystem::path>
    AskSavePath(const FileDialogRequest& request) = 0;
    [[nodiscard]] virtual std::optional<std::filesystem::path>
    AskOpenPath(const FileDialogRequest& request) = 0;
    // A message box with an error icon and an OK button.
    virtual void ShowError(const std::string& text, const std::string& caption) = 0;
};

} // namespace zelton::editor
