/*
 * Shows editor messages as modal QMessageBoxes, or routes them to a replacement presenter set by
 * ScopedPresenter. Replacements nest: each restores the one before it when destroyed, so scopes
 * must end in the reverse order of their creation.
 */
#include "editor/dialogs/MessagePresenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace zelton::editor {

namespace {

// Null while no ScopedPresenter is alive; Presenter() reads it on every call.
MessagePresenter* g_replacement = nullptr;

} // namespace

MessageAnswer DialogPresenter::Show(const Message& message) {
    // Error maps to Critical, Warning to Warning and None to no icon; the parent is the active
    // window, which may be null.
    QMessageBox box(message.icon == MessageIcon::Error     ? QMessageBox::Critical
                    : message.icon == MessageIcon::Warning ? QMessageBox::Warning
                                                           : QMessageBox::NoIcon,
                    message.caption, message.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    switch (message.buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MessageButtons::SavePresetOrClose: {
        QPushButton* save = box.addButton(texts::kSavePresetButton, QMessageBox::AcceptRole);
        box.addButton(texts::kCloseAnywayButton, QMessageBox::DestructiveRole);
        // Escape and the title bar's close keep the edits too.
        box.setEscapeButton(save);
        box.setDefaultButton(save);
        box.exec();
        return box.clickedButton() == save ? MessageAnswer::SavePreset : MessageAnswer::CloseAnyway;
    }
    }
    // Only the Ok button gives MessageAnswer::Ok; Cancel or any other way of closing the box
    // counts as Cancel.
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
