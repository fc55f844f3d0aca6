#include "editor/mainwindow/WindowAdapters.h"

#include "controls/TCGauge.h"
#include "controls/Tsnpotlab.h"
#include "editor/dialogs/MessagePresenter.h"
#include "editor/dialogs/TForm10.h"
#include "editor/dialogs/TForm2.h"
#include "editor/widgets/WindowExposure.h"

#include <utility>

namespace zelton::editor {

namespace {

// Long enough for a window system under load, short enough that a send never seems to hang.
constexpr std::chrono::milliseconds kExposeWait{1000};

} // namespace

void ProgressWindow::Show(int messageCount) {
    if (window_ == nullptr) {
        return;
    }
    window_->show();
    // Painted before the window system has exposed the window, the gauge would never reach the
    // screen: the send handles no events to see the exposure arrive. A window system that does
    // not expose it in time only delays its first picture (Advance looks again).
    (void)WaitUntilExposed(*window_, kExposeWait);
    window_->Gauge().SetProgress(0);
    window_->Gauge().SetMaxValue(messageCount);
    window_->repaint();
}

void ProgressWindow::Advance(int sent) {
    if (window_ == nullptr) {
        return;
    }
    if (!IsExposed(*window_)) {
        TakeWindowSystemNews();
    }
    window_->Gauge().SetProgress(sent);
    // Painted and handed to the window system now, not on the next pass of the event loop.
    window_->repaint();
}

void ProgressWindow::Hide() {
    if (window_ != nullptr) {
        window_->hide();
    }
}

std::optional<ChannelChoice> ChannelDialogWindow::Ask(int actualState) {
    if (dialog_ == nullptr && make_) {
        dialog_ = std::exchange(make_, {})();
    }
    if (dialog_ == nullptr) {
        return std::nullopt;
    }
    dialog_->OldChannel().SetState(actualState);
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
