#pragma once
// The editing operations see the progress window, the channel dialog and the file dialogs through
// small interfaces; these adapters put the real windows behind them.

#include "editor/editing/ChannelChange.h"
#include "editor/editing/FileDialogs.h"
#include "editor/editing/PresetTransfer.h"
#include "editor/editing/QtFileDialogs.h"

#include <functional>

namespace zelton::editor {

class TForm2;
class TForm10;

// TForm2 as the bulk send drives it. Until the window is attached (the main window exists
// before it) a bulk send shows nothing.
class ProgressWindow final : public BulkSendProgress {
public:
    void Attach(TForm2* window) { window_ = window; }

    // Shown (not modal) and exposed by the window system, progress 0, then the maximum.
    void Show(int messageCount) override;
    // No window events run during a bulk send, so the window is repainted here and now.
    void Advance(int sent) override;
    void Hide() override;

private:
    TForm2* window_ = nullptr;
};

// TForm10 as the channel change asks it: "Actual" set from the master channel, "New" as it was
// last left, shown modally; only Ok gives a choice.
class ChannelDialogWindow final : public ChannelDialog {
public:
    void Attach(TForm10* dialog) { dialog_ = dialog; }
    // The dialog is made by `make` when it is first asked for (its parent keeps it).
    void Attach(std::function<TForm10*()> make) { make_ = std::move(make); }

    [[nodiscard]] std::optional<ChannelChoice> Ask(int actualState) override;

private:
    TForm10* dialog_ = nullptr;
    std::function<TForm10*()> make_;
};

// The parameter file dialogs: real Qt dialogs unless a test answers them instead. The error
// boxes always go through the editor's message presenter, like every other box of the window.
class WindowFileDialogs final : public FileDialogs {
public:
    explicit WindowFileDialogs(QWidget* parent) : qtDialogs_(parent) {}

    // nullptr: the real dialogs again.
    void Answer(FileDialogs* answers) { answers_ = answers; }

    [[nodiscard]] std::optional<std::filesystem::path>
    AskSavePath(const FileDialogRequest& request) override;
    [[nodiscard]] std::optional<std::filesystem::path>
    AskOpenPath(const FileDialogRequest& request) override;
    void ShowError(const std::string& text, const std::string& caption) override;

private:
    FileDialogs& Dialogs() { return answers_ != nullptr ? *answers_ : qtDialogs_; }

    QtFileDialogs qtDialogs_;
    FileDialogs* answers_ = nullptr;
};

} // namespace zelton::editor
