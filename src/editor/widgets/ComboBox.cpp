#include "editor/widgets/ComboBox.h"

#include "editor/widgets/AccessibleComboBox.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace zelton::editor {

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
    RegisterAccessibleComboBox();
}

void TComboBox::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    QLineEdit* field = lineEdit();
    // The field selected all of the entry, which leaves the cursor after its last letter.
    if (field != nullptr && field->hasSelectedText() && field->selectedText() == field->text()) {
        const auto length = static_cast<int>(field->text().size());
        field->setSelection(length, -length);
    }
}

void TComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    QLineEdit* field = lineEdit();
    // Not when the focus only went to the list's own drop-down.
    if (field != nullptr && event->reason() != Qt::PopupFocusReason) {
        field->setCursorPosition(0);
    }
}

} // namespace zelton::editor
