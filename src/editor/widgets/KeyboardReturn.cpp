/*
 * Activates the window that owns a closing window again, only while that owner is visible and the
 * active window is either none or the closing one.
 */
#include "editor/widgets/KeyboardReturn.h"

#include <QApplication>
#include <QWidget>

namespace zelton::editor {

void GiveKeyboardBack(QWidget& closing) {
    QWidget* owner = closing.parentWidget() != nullptr ? closing.parentWidget()->window() : nullptr;
    if (owner == nullptr || !owner->isVisible()) {
        return;
    }
    const QWidget* active = QApplication::activeWindow();
    if (active == nullptr || active == &closing) {
        owner->activateWindow();
    }
}

} // namespace zelton::editor
