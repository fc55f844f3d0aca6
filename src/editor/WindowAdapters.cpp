/*
 * Adapters that let code outside the widgets drive the progress window, the channel-change dialog
 * and the file dialogs. When they hold no window, the progress and channel adapters do nothing or
 * give no choice, so callers need not check.
 */
#include "editor/WindowAdapters.h"

#include "controls/TCGauge.h"
#include "controls/Tsnpotlab.h"
#include "editor/MessagePresenter.h"
#include "editor/TForm10.h"
#include "editor/TForm2.h"

namespace zelton::editor {

void ProgressWindow::Show(int messageCount) {
    if (window_ == nullptr) {
        return;
    }
    window_->show();
    window_->Gauge().SetProgress(0);
    window_->Gauge().SetMaxValue(messageCount);
    // repaint paints at once instead of queuing an update, so each change to the gauge shows
    // before control returns to the event loop.
    window_->repaint();
}

void ProgressWindow::Advance(int sent) {
    if (window_ == nullptr) {
        return;
    }
    window_->Gauge().SetProgress(sent);
    window_->repaint();
}

void ProgressWindow::Hide() {
    if (window_ != nullptr) {
        window_->hide();
    }
}

std::optional<ChannelChoice> ChannelDialogWindow::Ask(int actualState) {
    if (dialog_ == nullptr) {
        return std::nullopt;
    }
    dialog_->OldChannel().SetState(actualState);
    // A cancelled or closed dialog gives no choice. On accept both the old and the new channel are
    // read back, because the user may have changed the old one as well.
    if (dialog_->exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return ChannelChoice{dialog_->OldChannel().State(), dialog_->NewChannel().State()};
}

std::optional<std::filesystem::path>
WindowFileDialogs::AskSavePath(const FileDialogRequest& request) {
    return Dialogs().AskSavePath(request);
}

std::optional<std::filesystem::path>
WindowFileDialogs::AskOpenPath(const FileDialogRequest& request) {
    return Dialogs().AskOpenPath(request);
}

void WindowFileDialogs::ShowError(const std::string& text, const std::string& caption) {
    (void)Presenter().Show({QString::fromStdString(text), QString::fromStdString(caption),
                            MessageIcon::Error, MessageButtons::Ok});
}

} // namespace zelton::editor
