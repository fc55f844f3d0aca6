#include "editor/dialogs/MessagePresenter.h"

#include <QApplication>
#include <QMessageBox>

namespace zelton::editor {

namespace {

MessagePresenter* g_replacement = nullptr;

} // namespace

MessageAnswer DialogPresenter::Show(const Message& message) {
    QMessageBox box(message.icon == MessageIcon::Error     ? QMessageBox::Critical
                    : message.icon == MessageIcon::Warning ? QMessageBox::Warning
                                                           : QMessageBox::NoIcon,
                    message.caption, message.text,
                    message.buttons == MessageButtons::OkCancel
                        ? QMessageBox::Ok | QMessageBox::Cancel
                        : QMessageBox::Ok,
                    QApplication::activeWindow());
    return box.exec() == QMessageBox::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

MessagePresenter& Presenter() {
    static DialogPresenter dialogs;
    return g_replacement != nullptr ? *g_replacement : dialogs;
}

ScopedPresenter::ScopedPresenter(MessagePresenter& presenter) : previous_(g_replacement) {
    g_replacement = &presenter;
}

ScopedPresenter::~ScopedPresenter() {
    g_replacement = previous_;
}

} // namespace zelton::editor
